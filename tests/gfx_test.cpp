// Raster operations and bitmap decoding.

#include "gfx/bitblt.h"
#include "gfx/bitmap.h"
#include "gfx/form.h"
#include "gfx/sprites.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace varo;

namespace {

Image pattern(int w, int h, std::uint32_t base) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.row(y)[x] = base + static_cast<std::uint32_t>(y * 16 + x);
    return img;
}

} // namespace

TEST(BitBlt, RasterOperationsAndClipping) {
    struct Case {
        const char* what;
        Rop rop;
        int x, y, w, h, sx, sy;
        int probeX, probeY; // a destination pixel to check
        bool touched;       // whether the operation reached it
    };
    const Case cases[] = {
        {"copy inside", Rop::SrcCopy, 2, 3, 4, 4, 1, 1, 3, 4, true},
        {"left of the destination is cut, not shifted", Rop::SrcCopy, -2, 0, 4, 4, 0, 0, 0, 0,
         true},
        {"above the destination is cut", Rop::SrcAnd, 0, -3, 4, 4, 0, 0, 1, 0, true},
        {"past the right edge is dropped", Rop::SrcPaint, 6, 0, 4, 4, 0, 0, 7, 3, true},
        {"outside entirely", Rop::MergePaint, 9, 9, 4, 4, 0, 0, 7, 7, false},
        {"source clipped at its left", Rop::NotSrcCopy, 0, 0, 4, 4, -1, 0, 0, 0, false},
        {"source clipped at its left, next pixel drawn", Rop::NotSrcCopy, 0, 0, 4, 4, -1, 0, 1, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = pattern(8, 8, 0x102030);
        Image dst = pattern(8, 8, 0xA0B0C0);
        const Image before = dst;
        BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, c.rop);
        std::uint32_t d = before.at(c.probeX, c.probeY);
        std::uint32_t s = c.touched ? src.at(c.probeX - c.x + c.sx, c.probeY - c.y + c.sy) : 0;
        std::uint32_t want = d;
        if (c.touched) {
            switch (c.rop) {
            case Rop::SrcCopy: want = s; break;
            case Rop::SrcAnd: want = d & s; break;
            case Rop::SrcPaint: want = d | s; break;
            case Rop::MergePaint: want = (~s | d) & 0xFFFFFF; break;
            case Rop::NotSrcCopy: want = ~s & 0xFFFFFF; break;
            }
        }
        EXPECT_EQ(dst.at(c.probeX, c.probeY), want);
        // Nothing outside the clipped block changes.
        int changed = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) changed += dst.at(x, y) != before.at(x, y);
        EXPECT_LE(changed, c.w * c.h);
    }
}

TEST(BitBlt, MaskThenImageAndInPlaceInversion) {
    Image sheet(4, 1);
    sheet.px = {kWhite, kBlack, 0x000000,
                0x123456}; // mask: transparent, opaque; image: black, colour
    Image dst(2, 1, 0x808080);
    BitBlt(dst, 0, 0, 2, 1, sheet, 0, 0, Rop::SrcAnd);
    BitBlt(dst, 0, 0, 2, 1, sheet, 2, 0, Rop::SrcPaint);
    EXPECT_EQ(dst.at(0, 0), 0x808080u); // transparent keeps the background
    EXPECT_EQ(dst.at(1, 0), 0x123456u); // opaque shows the image

    Image pic = pattern(5, 5, 0x010203);
    const Image before = pic;
    BitBlt(pic, 0, 0, 5, 5, pic, 0, 0, Rop::NotSrcCopy);
    EXPECT_EQ(pic.at(2, 2), ~before.at(2, 2) & 0xFFFFFF);
    BitBlt(pic, 0, 0, 5, 5, pic, 0, 0, Rop::NotSrcCopy);
    EXPECT_EQ(pic.px, before.px);
}

TEST(Bitmap, DecodesPalettedBottomUpAndRejectsJunk) {
    // A 2 x 2, 8-bit bitmap with a two-colour palette, rows stored bottom-up.
    std::vector<std::uint8_t> b(14 + 40 + 8 + 8, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 14 + 40 + 8, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(46, 2, 4);
    put(54, 0x00FF0000, 4); // palette 0: red (B, G, R, 0)
    put(58, 0x000000FF, 4); // palette 1: blue
    b[62] = 0;
    b[63] = 1; // bottom row: red, blue
    b[66] = 1;
    b[67] = 0; // top row: blue, red
    auto img = DecodeBitmap(b);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->at(0, 0), 0x0000FFu);
    EXPECT_EQ(img->at(1, 0), 0xFF0000u);
    EXPECT_EQ(img->at(0, 1), 0xFF0000u);

    auto truncated = b;
    truncated.resize(60);
    EXPECT_FALSE(DecodeBitmap(truncated));
    EXPECT_FALSE(DecodeBitmap(std::vector<std::uint8_t>(100, 0x42)));
}

namespace {

// A hand-made sheet: one sprite of w x 4 at (0, 0) whose every pixel has its own colour, with
// its mask at (8, 0), transparent in a diagonal pattern (where the image is black).
Image handSheet(int w) {
    Image sheet(16, 4, Rgb(7, 7, 7));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < w; ++i) {
            bool clear = (i + j) % 3 == 0;
            sheet.row(j)[i] = clear ? kBlack : Rgb(40 * i + 20, 50 * j + 30, 200);
            sheet.row(j)[8 + i] = clear ? kWhite : kBlack;
        }
    return sheet;
}

} // namespace

// Each destination pixel in the sprite's box takes the sprite pixel at the same offset from
// the box's corner, wherever the box lies; pixels outside Display are dropped, not shifted in.
TEST(Sprites, MaskedAndSilhouetteClipAtEveryEdgeAndCorner) {
    struct Place {
        const char* what;
        int x, y;
    };
    const Place places[] = {
        {"inside", 100, 150},       {"left edge", -2, 100},       {"right edge", 254, 100},
        {"top edge", 100, -2},      {"bottom edge", 100, 318},    {"top left", -2, -3},
        {"top right", 253, -1},     {"bottom left", -1, 317},     {"bottom right", 254, 318},
        {"all left of it", -5, 50}, {"all right of it", 256, 50}, {"all above it", 50, -4},
        {"all below it", 50, 320},
    };
    const int h = 4;
    // 3 is a sheet width with its own unrolled rows; 5 takes the general loop.
    for (int w : {3, 5})
        for (bool silhouette : {false, true})
            for (const Place& at : places) {
                SCOPED_TRACE(testing::Message() << at.what << ", width " << w
                                                << (silhouette ? ", silhouette" : ", masked"));
                Form1 form;
                form.ChrPic = handSheet(w);
                for (int y = 0; y < 320; ++y)
                    for (int x = 0; x < 256; ++x) form.Display.row(y)[x] = Rgb(x, y & 255, 77);
                const Image before = form.Display;
                if (silhouette)
                    DrawSilhouette(form, at.x, at.y, w, h, 8, 0);
                else
                    DrawMasked(form, at.x, at.y, w, h, 0, 0, 8, 0);
                int wrong = 0, drawn = 0;
                for (int y = 0; y < 320; ++y)
                    for (int x = 0; x < 256; ++x) {
                        int i = x - at.x, j = y - at.y;
                        std::uint32_t bg = before.at(x, y), want = bg;
                        if (i >= 0 && i < w && j >= 0 && j < h) {
                            bool clear = (i + j) % 3 == 0;
                            std::uint32_t ink =
                                silhouette ? kWhite : Rgb(40 * i + 20, 50 * j + 30, 200);
                            want = clear ? bg : ink;
                            drawn += !clear;
                        }
                        wrong += form.Display.at(x, y) != want;
                    }
                EXPECT_EQ(wrong, 0);
                // The table's places do reach the picture, or lie wholly outside it.
                EXPECT_EQ(drawn == 0, std::string_view(at.what).starts_with("all"));
            }
}
