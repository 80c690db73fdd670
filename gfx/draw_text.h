#pragma once

#include "gfx/toolkit.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace varo {

// Rendered lines of fixed texts (titles, menu captions), kept because the title screen redraws
// the same texts every frame. Texts that change during play (the panel's numbers) are kept by
// their labels instead, so this stays small.
struct TextCache {
    struct Key {
        std::string face;
        double points;
        bool bold, italic;
        std::string text;
    };
    struct KeyView {
        std::string_view face;
        double points;
        bool bold, italic;
        std::string_view text;
    };
    struct Less {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return std::tie(a.text, a.face, a.points, a.bold, a.italic) <
                   std::tie(b.text, b.face, b.points, b.bold, b.italic);
        }
    };
    std::map<Key, TextBitmap, Less> lines;
};

const TextBitmap& RenderCached(TextCache& cache, Toolkit& tk, const FontSpec& font,
                               std::string_view utf8);

struct ClipRect {
    int x0, y0, x1, y1; // x0 <= x < x1, y0 <= y < y1
};

// One channel of fg over bg at coverage k (0..255), rounded to nearest:
// (fg * k + bg * (255 - k) + 127) / 255, with the division done as shifts.
constexpr std::uint32_t BlendChannel(std::uint32_t bg, std::uint32_t fg, std::uint32_t k) {
    std::uint32_t n = fg * k + bg * (255 - k) + 127;
    return (n + 1 + (n >> 8)) >> 8;
}

// Blends the text's coverage in the given colour onto dst with its top-left at (x, y), clipped
// to the picture and to the rectangle.
void DrawText(Image& dst, int x, int y, const TextBitmap& text, std::uint32_t colour,
              ClipRect clip = {0, 0, 1 << 30, 1 << 30});

} // namespace varo
