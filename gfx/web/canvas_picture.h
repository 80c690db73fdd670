#pragma once

// The window picture as a canvas's ImageData holds it (red, green, blue, then an opaque alpha
// byte), brought up to date from what each frame says it changed, as the SDL presenter does:
// the playfield every frame, the panel and the menu bar only when they changed, everything
// after a drop-down. Nothing is compared with the last frame.

#include "gfx/window_frame.h"

#include <cstdint>
#include <vector>

namespace varo {

// A part of the window picture; w == 0 when it is empty.
struct CanvasRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CanvasRect&) const = default;
};

class CanvasPicture {
  public:
    CanvasPicture();

    // Takes in the parts of the frame that can have changed since the last update (all of it
    // the first time and after a drop-down), and returns the rectangle of the picture that
    // holds them: what the canvas needs again.
    CanvasRect Update(const WindowFrame& frame);

    // kWindowWidth x kWindowHeight pixels, rows top to bottom; the address stays.
    const std::uint32_t* Pixels() const { return px_.data(); }

  private:
    std::uint32_t* at(int x, int y) {
        return px_.data() + static_cast<std::size_t>(y) * kWindowWidth + x;
    }

    std::vector<std::uint32_t> px_;
    bool all_ = true; // the next update takes every part, changed or not
};

// n pixels from the picture's 0x00RRGGBB words to the canvas's bytes, opaque.
void ToCanvasOrder(const std::uint32_t* src, std::uint32_t* dst, int n);

} // namespace varo
