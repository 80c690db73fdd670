#pragma once

// Text through GDI, by the face names the game asks for; the system's font mapper picks a
// substitute for a face that is not installed. Needs no window.

#include "gfx/toolkit.h"

namespace varo {

TextBitmap RenderTextGdi(const FontSpec& font, std::string_view utf8);

} // namespace varo
