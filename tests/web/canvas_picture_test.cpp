// The page's picture from the frames' changed flags: after every frame of a sequence that
// changes one part at a time, a canvas that took only the returned rectangles shows exactly the
// composed window picture, and the rectangle holds what changed and no more.

#include "gfx/web/canvas_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace varo;

namespace {

std::uint32_t canvasPixel(std::uint32_t rgb) {
    return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

void scramble(Image& img, std::mt19937& rng) {
    for (auto& p : img.px) p = rng() & 0xFFFFFF;
}

// The page's canvas: it takes the rectangle it is given, as putImageData with a dirty rectangle.
struct Canvas {
    std::vector<std::uint32_t> px =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kWindowWidth) * kWindowHeight, 0);
    void put(const std::uint32_t* from, CanvasRect r) {
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * kWindowWidth + r.x],
                        from + static_cast<std::size_t>(y) * kWindowWidth + r.x,
                        static_cast<std::size_t>(r.w) * 4);
    }
    // Pixels that differ from the frame's whole picture, composed and converted pixel by pixel.
    int wrongAgainst(const WindowFrame& frame) const {
        Image whole;
        ComposeWindow(frame, whole);
        int wrong = 0;
        for (std::size_t i = 0; i < px.size(); ++i) wrong += px[i] != canvasPixel(whole.px[i]);
        return wrong;
    }
};

} // namespace

TEST(CanvasPicture, TakesWhatEachFrameChangedAndTheCanvasEqualsTheWholePicture) {
    std::mt19937 rng(7);
    Image window(kWindowWidth, kWindowHeight), display(256, 320),
        panel(kWindowWidth - kPanelLeft, kClientHeight);
    for (Image* img : {&window, &display, &panel}) scramble(*img, rng);
    constexpr CanvasRect kAll{0, 0, kWindowWidth, kWindowHeight};
    constexpr CanvasRect kPlayfield{0, kMenuBarHeight, kPanelLeft, kPlayfieldRows};
    constexpr CanvasRect kPlayfieldAndPanel{0, kMenuBarHeight, kWindowWidth, kClientHeight};
    constexpr CanvasRect kBarAndPlayfield{0, 0, kWindowWidth, kMenuBarHeight + kPlayfieldRows};
    struct Step {
        const char* what;
        bool bar, panel, dropDown; // what changes, and is flagged so
        CanvasRect put;
    };
    // clang-format off
    const Step steps[] = {
        {"the first frame, flagged unchanged", false, false, false, kAll},
        {"the playfield alone",                false, false, false, kPlayfield},
        {"the panel",                          false, true,  false, kPlayfieldAndPanel},
        {"the playfield alone again",          false, false, false, kPlayfield},
        {"the menu bar",                       true,  false, false, kBarAndPlayfield},
        {"the menu bar and the panel",         true,  true,  false, kAll},
        {"a drop-down over everything",        false, false, true,  kAll},
        {"a second drop-down picture",         false, false, true,  kAll},
        {"the first frame after it",           false, false, false, kAll},
        {"the playfield alone after it",       false, false, false, kPlayfield},
    };
    // clang-format on
    CanvasPicture picture;
    Canvas canvas;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        scramble(display, rng);
        if (s.bar || s.dropDown) scramble(window, rng);
        if (s.panel) scramble(panel, rng);
        const WindowFrame frame{&window, &display, &panel, s.dropDown, s.bar, s.panel};
        const CanvasRect r = picture.Update(frame);
        EXPECT_EQ(r, s.put) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        canvas.put(picture.Pixels(), r);
        EXPECT_EQ(canvas.wrongAgainst(frame), 0);
    }
}

TEST(CanvasPicture, AWholePictureOfAnotherSizeIsNotShown) {
    Image window(kWindowWidth, kWindowHeight, 0x123456), display(256, 320, 0x654321),
        panel(kWindowWidth - kPanelLeft, kClientHeight, 0xABCDEF), small(100, 50, 0xFFFFFF);
    CanvasPicture picture;
    picture.Update({&window, &display, &panel, false, true, true});
    EXPECT_EQ(picture.Update(WholePicture(small)), CanvasRect{});
    EXPECT_EQ(picture.Pixels()[0], canvasPixel(0x123456));
    // Nothing was shown, so nothing is owed: the next frame takes only what it changed.
    EXPECT_EQ(picture.Update({&window, &display, &panel, false, false, false}),
              (CanvasRect{0, kMenuBarHeight, kPanelLeft, kPlayfieldRows}));
}

TEST(CanvasOrder, EveryLengthAndOffsetAgainstThePixelByPixelConversion) {
    std::mt19937 rng(3);
    std::vector<std::uint32_t> src(64), dst(64);
    for (auto& p : src) p = rng(); // the unused byte set too: the canvas's alpha ignores it
    for (int offset = 0; offset < 4; ++offset)
        for (int n = 0; n <= 37; ++n) {
            std::fill(dst.begin(), dst.end(), 0x5A5A5A5Au);
            ToCanvasOrder(src.data() + offset, dst.data() + offset, n);
            for (int i = 0; i < 64; ++i) {
                const bool inside = i >= offset && i < offset + n;
                const std::uint32_t want =
                    inside ? canvasPixel(src[static_cast<std::size_t>(i)] & 0xFFFFFF) : 0x5A5A5A5Au;
                ASSERT_EQ(dst[static_cast<std::size_t>(i)], want)
                    << "offset " << offset << ", length " << n << ", pixel " << i;
            }
        }
}
