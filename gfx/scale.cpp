/*
 * Chooses a whole-number scale, places the picture in the output, cuts update blocks to it and
 * maps mouse points back. MapToPicture undoes the offset and scale that FitPicture chose, so both
 * must work from the same layout.
 */
#include "gfx/scale.h"

#include "gfx/toolkit.h"

#include <algorithm>

namespace varo {

namespace {

// Rounds towards minus infinity so a point just left of the letterbox maps to -1, not 0.
int floorDiv(long long a, long long b) {
    long long q = a / b;
    // Division in C++ truncates towards zero: -1 / 3 gives 0 with remainder -1, and the differing
    // signs then lower it to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

} // namespace

int ChooseWindowScale(int usableW, int usableH) {
    int byHeight = (usableH * 3 / 4) / kWindowHeight;
    int byWidth = usableW / kWindowWidth;
    return std::max(1, std::min(byHeight, byWidth));
}

PictureLayout FitPicture(int outW, int outH, int picW, int picH) {
    PictureLayout l;
    l.scale = std::max(1, std::min(outW / picW, outH / picH));
    // An output 1000 wide and a picture 300 wide give scale 3 and offset 50, if the height allows
    // that scale.
    l.offsetX = std::max(0, (outW - picW * l.scale) / 2);
    l.offsetY = std::max(0, (outH - picH * l.scale) / 2);
    return l;
}

OutputRect ClipToOutput(const OutputRect& r, int outW, int outH) {
    int x0 = std::max(0, r.x);
    int y0 = std::max(0, r.y);
    int x1 = std::min(outW, r.x + r.w);
    int y1 = std::min(outH, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PicturePoint MapToPicture(const PictureLayout& layout, int winW, int winH, int outW, int outH,
                          int x, int y) {
    // Window points become output pixels first, since the offset is in output pixels: x 100 in a
    // window 800 wide with 1600 output pixels is 200, and offset 20 with scale 2 makes it picture
    // column 90.
    long long px = winW > 0 ? static_cast<long long>(x) * outW / winW : x;
    long long py = winH > 0 ? static_cast<long long>(y) * outH / winH : y;
    return {floorDiv(px - layout.offsetX, layout.scale),
            floorDiv(py - layout.offsetY, layout.scale)};
}

} // namespace varo
