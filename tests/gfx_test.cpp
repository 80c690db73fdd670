// Raster operations and bitmap decoding.

#include "gfx/bitblt.h"
#include "gfx/bitmap.h"

#include <gtest/gtest.h>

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
