#pragma once

#include "gfx/toolkit.h"

#include <map>
#include <string>
#include <tuple>

namespace varo {

// Rendered lines of text, kept because the title screen redraws the same two texts every frame.
struct TextCache {
    using Key = std::tuple<std::string, double, bool, bool, std::string>;
    std::map<Key, TextBitmap> lines;
};

const TextBitmap& RenderCached(TextCache& cache, Toolkit& tk, const FontSpec& font,
                               std::string_view utf8);

// Blends the text's coverage in the given colour onto dst with its top-left at (x, y), clipped.
void DrawText(Image& dst, int x, int y, const TextBitmap& text, std::uint32_t colour);

} // namespace varo
