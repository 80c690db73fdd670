#pragma once

// Whole-number scaling of the window picture, kept free of SDL so it can be checked on its own.

namespace varo {

// The largest whole factor at which the window fits the display's usable area, leaving a quarter
// of the height free so the window never crowds the screen; at least 1.
int ChooseWindowScale(int usableW, int usableH);

// Where the picture lands in an output of outW x outH pixels: the largest whole factor that fits,
// centred (letterboxed in fullscreen).
struct PictureLayout {
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
};
PictureLayout FitPicture(int outW, int outH);

// A mouse position in window points back to window-picture pixels. Points and output pixels
// differ on high-DPI displays, hence both sizes.
struct PicturePoint {
    int x = 0;
    int y = 0;
};
PicturePoint MapToPicture(const PictureLayout& layout, int winW, int winH, int outW, int outH,
                          int x, int y);

} // namespace varo
