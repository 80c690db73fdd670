#pragma once

// Text through SDL_ttf, with faces found by family name through fontconfig. Needs no video device.

#include "gfx/toolkit.h"

namespace varo {

TextBitmap RenderTextTtf(const FontSpec& font, std::string_view utf8);

} // namespace varo
