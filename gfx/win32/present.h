#pragma once

// Puts the client area of the composed window picture on screen with StretchDIBits, at a whole
// factor, nearest neighbour, centred on black when the client area is larger (fullscreen).

#include "gfx/image.h"
#include "gfx/scale.h"
#include "gfx/window_frame.h"

#include "gfx/win32/platform.h"

namespace varo {

// The part of the window picture that a window with a native menu bar shows.
constexpr int kClientTop = kMenuBarHeight;

class GdiPresenter {
  public:
    explicit GdiPresenter(HWND window) : window_(window) {}

    // Keeps the window picture and draws its client rows; WM_PAINT draws the kept copy again.
    void Present(const WindowFrame& frame);
    void Paint(HDC dc);
    // The layout in the client area as it is now.
    PictureLayout Layout() const;

  private:
    void draw(HDC dc, bool bars);

    HWND window_;
    Image picture_;
    PictureLayout drawn_{0, 0, 0};
};

} // namespace varo
