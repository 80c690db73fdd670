#pragma once

// What the SDL backend's tests share: the window the toolkit opened, pictures of noise that no
// fault can draw by chance, and the reading of a scaled window back at 1x.

#include "gfx/image.h"
#include "gfx/window_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace varo::test {

inline SDL_Window* toolkitWindow() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

inline Image noise(int w, int h, unsigned seed) {
    Image img(w, h);
    for (auto& p : img.px) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return img;
}

// The window picture at 1x from a window read at `scale`: pixelAt(x, y) gives the colour at a
// point of the readable w x h area, where picture pixel (0, 0) lands at (ox, oy). Every copy of
// a scaled pixel must agree with the first.
template <class PixelAt>
Image PictureAt1x(int scale, int w, int h, int ox, int oy, PixelAt pixelAt) {
    Image pic(kWindowWidth, kWindowHeight);
    int odd = 0;
    for (int y = 0; y < std::min(kWindowHeight * scale, h - oy); ++y)
        for (int x = 0; x < std::min(kWindowWidth * scale, w - ox); ++x) {
            const std::uint32_t c = pixelAt(ox + x, oy + y);
            if (x % scale == 0 && y % scale == 0)
                pic.row(y / scale)[x / scale] = c;
            else
                odd += c != pic.at(x / scale, y / scale);
        }
    EXPECT_EQ(odd, 0) << "a scaled pixel's copies differ";
    return pic;
}

} // namespace varo::test
