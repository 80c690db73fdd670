/*
 * Builds one window image, copying a finished picture whole or else laying the menu bar above
 * playfield and panel rows.
 */
#include "gfx/window_frame.h"

#include <algorithm>

namespace varo {

void ComposeWindow(const WindowFrame& f, Image& out) {
    if (f.composed) {
        out.w = f.bar->w;
        out.h = f.bar->h;
        out.px.assign(f.bar->px.begin(), f.bar->px.end());
        return;
    }
    if (out.w != kWindowWidth || out.h != kWindowHeight) out.resize(kWindowWidth, kWindowHeight, 0);
    std::copy_n(f.bar->px.data(), kWindowWidth * kMenuBarHeight, out.px.data());
    for (int y = kMenuBarHeight; y < kWindowHeight; ++y) {
        // Row 339 is client row 320, past the playfield, so its left part comes out black.
        std::copy_n(PlayfieldRow(f, y), kPanelLeft, out.row(y));
        std::copy_n(f.panel->row(y - kMenuBarHeight), kWindowWidth - kPanelLeft,
                    out.row(y) + kPanelLeft);
    }
}

} // namespace varo
