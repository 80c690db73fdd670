#pragma once

// The window picture of one present, in the parts it is made of, so that a toolkit can read the
// playfield straight from Display and take the panel and the menu bar again only when they
// changed.

#include "gfx/image.h"

namespace varo {

// Size of the composed window picture: the menu bar above a 357 x 321 client area.
constexpr int kMenuBarHeight = 19;
constexpr int kClientWidth = 357;
constexpr int kClientHeight = 321;
constexpr int kWindowWidth = kClientWidth;
constexpr int kWindowHeight = kMenuBarHeight + kClientHeight;
// Where Picture1 (the black side panel) starts; the playfield shows left of it, and the client
// area's bottom line below the 320-line playfield is black there.
constexpr int kPanelLeft = 255;
constexpr int kPlayfieldRows = 320;

struct WindowFrame {
    // The menu bar in its first kMenuBarHeight rows (kWindowWidth wide); while `composed`, the
    // whole window picture.
    const Image* bar = nullptr;
    const Image* playfield = nullptr; // Display
    const Image* panel = nullptr;     // kWindowWidth - kPanelLeft by kClientHeight
    bool composed = false;            // a drop-down menu is open over the picture
    bool barChanged = true;           // since the last present
    bool panelChanged = true;
};

// A picture composed elsewhere, all of it new.
inline WindowFrame WholePicture(const Image& picture) { return {&picture, nullptr, nullptr, true}; }

// The window picture the frame shows, into out (sized to it if needed).
void ComposeWindow(const WindowFrame& frame, Image& out);

// The first pixel of window row y (kMenuBarHeight <= y < kWindowHeight) left of the panel.
inline const std::uint32_t* PlayfieldRow(const WindowFrame& f, int y) {
    static constexpr std::uint32_t kBlackRow[kPanelLeft] = {};
    int py = y - kMenuBarHeight;
    return py < kPlayfieldRows ? f.playfield->row(py) : kBlackRow;
}

} // namespace varo
