#pragma once

// Text through SDL_ttf, with faces found by family name through fontconfig. Needs no video device.

#include "gfx/toolkit.h"

namespace varo {

TextBitmap RenderTextTtf(const FontSpec& font, std::string_view utf8);

} // namespace varo

namespace varo {

// Loads fontconfig, opens the game's faces and measures the panel face's squeeze, so that the
// first frame finds them ready. Start-up runs it on a second thread while the window opens.
void WarmUpText();

} // namespace varo
