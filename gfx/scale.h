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
// window, or only its client area where the platform draws the menu bar. Along a side where a
// window manager made the output smaller than the picture, the picture starts at the edge, so
// the menu bar and the left of the playfield stay in view and only the far side is cut.
struct PictureLayout {
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
};
PictureLayout FitPicture(int outW, int outH, int picW = kWindowWidth, int picH = kWindowHeight);

// A block of output pixels. The X server refuses an update that reaches outside the window's
// image, so every update is cut to the output first.
struct OutputRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
// The part of r inside an outW x outH output; w or h is 0 when none of it is.
OutputRect ClipToOutput(const OutputRect& r, int outW, int outH);

// A mouse position in window points back to window-picture pixels. Points and output pixels
// differ on high-DPI displays, hence both sizes.
struct PicturePoint {
    int x = 0;
    int y = 0;
};
PicturePoint MapToPicture(const PictureLayout& layout, int winW, int winH, int outW, int outH,
                          int x, int y);

} // namespace varo
