// The browser build draws its text through the page, not SDL_ttf: the picture-identity test's
// real-text case is left out here, and this stands in for the renderer it names.

#include "gfx/sdl/ttf_text.h"

namespace varo {

TextBitmap RenderTextTtf(const FontSpec&, std::string_view) { return {}; }

} // namespace varo
