#pragma once

// Text through SDL_ttf, with faces found by family name through fontconfig. Needs no video device.

#include "gfx/toolkit.h"

#include <string>

namespace varo {

TextBitmap RenderTextTtf(const FontSpec& font, std::string_view utf8);

} // namespace varo

namespace varo {

// Loads fontconfig, opens the game's faces and measures the panel face's squeeze, so that the
// first frame finds them ready. Start-up runs it on a second thread while the window opens and
// stderr may point elsewhere, so what the player must be told (a missing face) is returned, for
// the caller to print, and not printed again by later text.
std::string WarmUpText();

} // namespace varo
