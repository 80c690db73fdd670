/*
 * Composes each frame into a kept picture and copies its client rows to the window, enlarged by a
 * whole factor. A new frame and a repaint share one drawing routine; they differ in where the
 * device context comes from and in whether the black surround is forced. The layout is worked out
 * afresh for each draw, and the last one whose surround was painted is remembered for comparison.
 */
#include "gfx/win32/present.h"

namespace varo {

PictureLayout GdiPresenter::Layout() const {
    RECT r{};
    GetClientRect(window_, &r);
    return FitPicture(r.right - r.left, r.bottom - r.top, kClientWidth, kClientHeight);
}

void GdiPresenter::Present(const WindowFrame& frame) {
    ComposeWindow(frame, picture_);
    HDC dc = GetDC(window_);
    // The picture is already composed, so a later Paint can still show this frame.
    if (dc == nullptr) return;
    draw(dc, false);
    ReleaseDC(window_, dc);
}

void GdiPresenter::Paint(HDC dc) { draw(dc, true); }

void GdiPresenter::draw(HDC dc, bool bars) {
    PictureLayout l = Layout();
    RECT client{};
    GetClientRect(window_, &client);
    // The black around the picture only needs painting when the layout moved or was exposed.
    if (bars || l.scale != drawn_.scale || l.offsetX != drawn_.offsetX ||
        l.offsetY != drawn_.offsetY) {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        int w = kClientWidth * l.scale;
        int h = kClientHeight * l.scale;
        // Top and bottom span the full width, left and right only the picture's height, so no
        // strips overlap. With an offsetY of 0 the top strip is empty and skipped.
        RECT sides[] = {{0, 0, client.right, l.offsetY},
                        {0, l.offsetY + h, client.right, client.bottom},
                        {0, l.offsetY, l.offsetX, l.offsetY + h},
                        {l.offsetX + w, l.offsetY, client.right, l.offsetY + h}};
        for (const RECT& r : sides)
            if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
        drawn_ = l;
    }
    // The copy below takes its row length and count from constants, not from the picture, so one
    // of another size is not drawn.
    if (picture_.w != kWindowWidth || picture_.h != kWindowHeight) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kClientWidth;
    info.bmiHeader.biHeight = -kClientHeight; // top-down, as the picture's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; // 0x00RRGGBB words are BI_RGB's blue, green, red, unused
    info.bmiHeader.biCompression = BI_RGB;
    // Whole pixels repeated, never blended.
    SetStretchBltMode(dc, COLORONCOLOR);
    // Starting at row kClientTop leaves out the picture's own menu-bar lines.
    StretchDIBits(dc, l.offsetX, l.offsetY, kClientWidth * l.scale, kClientHeight * l.scale, 0, 0,
                  kClientWidth, kClientHeight, picture_.row(kClientTop), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

} // namespace varo
