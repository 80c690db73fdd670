#pragma once

// Whole-number scaling of the window picture, free of any platform so that every backend chooses
// the same scale and a test can check it on its own.

#include "gfx/toolkit.h"

namespace varo {

// The largest whole factor at which the window fits the display's usable area, leaving a quarter
// of the height free so the window never crowds the screen; at least 1.
int ChooseWindowScale(int usableW, int usableH);

// Where a picture of picW x picH pixels lands in an output of outW x outH pixels: the largest
// whole factor that fits, centred (letterboxed in fullscreen). The picture is the composed
// window, or only its client area where the platform draws the menu bar.
struct PictureLayout {
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
};
PictureLayout FitPicture(int outW, int outH, int picW = kWindowWidth, int picH = kWindowHeight);

// A mouse position in window points back to window-picture pixels. Points and output pixels
// differ on high-DPI displays, hence both sizes.
struct PicturePoint {
    int x = 0;
    int y = 0;
};
PicturePoint MapToPicture(const PictureLayout& layout, int winW, int winH, int outW, int outH,
                          int x, int y);

} // namespace varo
