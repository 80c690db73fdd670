// The vectorised raster loops against plain references: the text blend over every input and
// over runs of clear and solid coverage, the masked sprites at every width the sheet uses and
// clipped at each edge, whole-row copies.

#include "gfx/background.h"
#include "gfx/bitblt.h"
#include "gfx/draw_text.h"
#include "gfx/form.h"
#include "gfx/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace varo;

namespace {

std::uint32_t referenceBlend(std::uint32_t bg, std::uint32_t fg, std::uint32_t k) {
    return (fg * k + bg * (255 - k) + 127) / 255;
}

Image noise(int w, int h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Image img(w, h);
    for (auto& p : img.px) p = rng() & 0xFFFFFF;
    return img;
}

} // namespace

TEST(TextBlend, ExactForEveryInput) {
    int wrong = 0;
    for (std::uint32_t k = 0; k < 256; ++k)
        for (std::uint32_t fg = 0; fg < 256; ++fg)
            for (std::uint32_t bg = 0; bg < 256; ++bg)
                wrong += BlendChannel(bg, fg, k) != referenceBlend(bg, fg, k);
    EXPECT_EQ(wrong, 0);
}

TEST(TextBlend, DrawTextBlendsEachChannelAtEveryCoverage) {
    // One column per coverage, one row per background level; each channel gets other values,
    // so that a channel mixed up with another shows.
    TextBitmap text;
    text.w = 256;
    text.h = 256;
    text.alpha.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) text.alpha[y * 256 + x] = static_cast<std::uint8_t>(x);
    int wrong = 0;
    for (std::uint32_t fg = 0; fg < 256; fg += 5) {
        std::uint32_t colour = Rgb(fg, 255 - fg, fg ^ 0x5A);
        Image pic(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) pic.row(y)[x] = Rgb(y, (y * 7) & 255, 255 - y);
        const Image before = pic;
        DrawText(pic, 0, 0, text, colour);
        for (int y = 0; y < 256; ++y)
            for (std::uint32_t k = 0; k < 256; ++k) {
                std::uint32_t p = before.at(k, y);
                std::uint32_t want = referenceBlend(p >> 16, colour >> 16, k) << 16 |
                                     referenceBlend((p >> 8) & 255, (colour >> 8) & 255, k) << 8 |
                                     referenceBlend(p & 255, colour & 255, k);
                wrong += pic.at(k, y) != want;
            }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TextBlend, ClearSolidAndEdgeRunsAtEveryOffsetAndClip) {
    // Coverage as text has it: runs of clear and of solid pixels with partial edges between,
    // the runs of every length from 1 to 9 so that they start at every offset of a group of
    // pixels; placed at every offset, clipped on each side, and against the pixel-by-pixel blend.
    std::mt19937 rng(11);
    TextBitmap text;
    text.w = 61;
    text.h = 9;
    text.alpha.resize(static_cast<std::size_t>(text.w) * text.h);
    for (std::size_t i = 0; i < text.alpha.size();) {
        const int run = 1 + static_cast<int>(rng() % 9);
        const std::uint32_t kind = rng() % 3;
        for (int j = 0; j < run && i < text.alpha.size(); ++j, ++i)
            text.alpha[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(rng());
    }
    const std::uint32_t colour = Rgb(200, 17, 99);
    struct Case {
        const char* what;
        ClipRect clip;
    };
    const Case cases[] = {{"unclipped", {0, 0, 1 << 30, 1 << 30}},
                          {"clipped left and right", {9, 0, 47, 1 << 30}},
                          {"clipped top and bottom", {0, 6, 1 << 30, 11}},
                          {"one column", {20, 0, 21, 1 << 30}}};
    const Image background = noise(80, 16, 5);
    for (const Case& c : cases)
        for (int x = -5; x < 8; ++x) {
            SCOPED_TRACE(std::string(c.what) + ", x " + std::to_string(x));
            int wrong = 0;
            Image pic = background;
            DrawText(pic, x, 4, text, colour, c.clip);
            for (int py = 0; py < pic.h; ++py)
                for (int px = 0; px < pic.w; ++px) {
                    const std::uint32_t p = background.at(px, py);
                    const int tx = px - x, ty = py - 4;
                    const bool inside = tx >= 0 && tx < text.w && ty >= 0 && ty < text.h &&
                                        px >= c.clip.x0 && px < c.clip.x1 && py >= c.clip.y0 &&
                                        py < c.clip.y1;
                    std::uint32_t want = p;
                    if (inside) {
                        const std::uint32_t k =
                            text.alpha[static_cast<std::size_t>(ty) * text.w + tx];
                        want = referenceBlend(p >> 16, colour >> 16, k) << 16 |
                               referenceBlend((p >> 8) & 255, (colour >> 8) & 255, k) << 8 |
                               referenceBlend(p & 255, colour & 255, k);
                    }
                    wrong += pic.at(px, py) != want;
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(Sprites, MaskedAtEverySheetWidthAndClippedAtEachEdge) {
    Form1 form;
    form.ChrPic = noise(288, 192, 1);
    // Masks are mostly black and white, as the sheet's are, with some grey to catch a loop
    // that tests the mask instead of ANDing with it.
    for (auto& p : form.ChrPic.px) p = (p & 3) == 0 ? p : ((p & 4) ? kWhite : kBlack);
    const Image background = noise(256, 320, 2);
    struct Place {
        const char* what;
        int x, y;
    };
    const Place places[] = {{"inside", 100, 150},
                            {"left edge", -2, 40},
                            {"right edge", 250, 60},
                            {"top edge", 30, -5},
                            {"bottom edge", 70, 315}};
    for (int w : {32, 16, 10, 3, 7}) {
        for (const Place& at : places) {
            SCOPED_TRACE(std::string(at.what) + ", width " + std::to_string(w));
            const int h = w == 3 ? 16 : w;
            form.Display = background;
            Image want = background;
            BitBlt(want, at.x, at.y, w, h, form.ChrPic, 40, 96, Rop::SrcAnd);
            BitBlt(want, at.x, at.y, w, h, form.ChrPic, 8, 128, Rop::SrcPaint);
            DrawMasked(form, at.x, at.y, w, h, 8, 128, 40, 96);
            EXPECT_TRUE(form.Display.px == want.px);
        }
    }
}

// The sprites' rows are copied out of the sheet once; a sheet put in its place is drawn from,
// whether it is another picture or the same buffer changed and handed back.
TEST(Sprites, DrawFromTheSheetThatReplacedTheLast) {
    auto sheet = [](std::uint32_t seed) {
        Image s = noise(288, 192, seed);
        for (auto& p : s.px) p = (p & 3) == 0 ? p : ((p & 4) ? kWhite : kBlack);
        return s;
    };
    const Image background = noise(256, 320, 2);
    for (bool sameBuffer : {false, true}) {
        SCOPED_TRACE(sameBuffer ? "the same buffer, changed" : "another sheet");
        Form1 form;
        SetSpriteSheet(form, sheet(1));
        for (int w : {32, 16, 10, 3}) DrawMasked(form, 100, 150, w, w, 8, 128, 40, 96);
        Image next;
        if (sameBuffer) {
            next = std::move(form.ChrPic);
            for (auto& p : next.px) p = ~p & 0xFFFFFF;
        } else {
            next = sheet(9);
        }
        const Image copy = next;
        SetSpriteSheet(form, std::move(next));
        for (int w : {32, 16, 10, 3}) {
            SCOPED_TRACE(w);
            form.Display = background;
            Image want = background;
            BitBlt(want, 100, 150, w, w, copy, 40, 96, Rop::SrcAnd);
            BitBlt(want, 100, 150, w, w, copy, 8, 128, Rop::SrcPaint);
            DrawMasked(form, 100, 150, w, w, 8, 128, 40, 96);
            EXPECT_TRUE(form.Display.px == want.px);
        }
    }
}

TEST(BitBlt, WholeRowBandsCopyAsTheRowLoopDoes) {
    const Image src = noise(256, 336, 3);
    for (auto [y, sy, h] : {std::tuple{0, 16, 320}, {0, 300, 36}, {36, 0, 284}, {5, 330, 20}}) {
        SCOPED_TRACE(std::to_string(y) + " " + std::to_string(sy) + " " + std::to_string(h));
        Image dst = noise(256, 320, 4);
        Image want = dst;
        for (int j = 0; j < h; ++j)
            for (int x = 0; x < 256; ++x)
                if (y + j < 320 && sy + j < 336) want.row(y + j)[x] = src.at(x, sy + j);
        BitBlt(dst, 0, y, 256, h, src, 0, sy, Rop::SrcCopy);
        EXPECT_TRUE(dst.px == want.px);
    }
}

TEST(Background, InvertedRingCopyIsTheCopyThenTheInversion) {
    const Image ring = noise(256, kRingLines, 5);
    for (int scrollY : {0, 16, 17, 200, kRingLines - 1}) {
        SCOPED_TRACE(scrollY);
        Image want(256, 320), got(256, 320);
        ShowRing(want, ring, scrollY);
        BitBlt(want, 0, 0, 256, 320, want, 0, 0, Rop::NotSrcCopy);
        ShowRing(got, ring, scrollY, true);
        EXPECT_TRUE(got.px == want.px);
    }
}
