/*
 * Draws text in two stages: RenderCached keeps one coverage bitmap for each pairing of font and
 * string, and DrawText blends such a bitmap onto a picture in a given colour. Colour is no part of
 * the key, so one cached line serves them all.
 */
#include "gfx/draw_text.h"

#include "gfx/clones.h"

#include <algorithm>

namespace varo {

const TextBitmap& RenderCached(TextCache& cache, Toolkit& tk, const FontSpec& font,
                               std::string_view utf8) {
    // The view borrows its strings, so a hit allocates nothing; only a miss builds an owning Key.
    TextCache::KeyView view{font.face, font.points, font.bold, font.italic, utf8};
    auto it = cache.lines.find(view);
    if (it == cache.lines.end())
        it = cache.lines
                 .emplace(TextCache::Key{font.face, font.points, font.bold, font.italic,
                                         std::string(utf8)},
                          tk.RenderText(font, utf8))
                 .first;
    // The reference survives later insertions, since a map does not move its entries.
    return it->second;
}

VARO_AVX2_CLONES
void DrawText(Image& dst, int x, int y, const TextBitmap& text, std::uint32_t colour,
              ClipRect clip) {
    // Text starting at x = -3 is drawn from column 0 with its coverage read from column 3.
    int x0 = std::max({0, x, clip.x0}), x1 = std::min({dst.w, x + text.w, clip.x1});
    int y0 = std::max({0, y, clip.y0}), y1 = std::min({dst.h, y + text.h, clip.y1});
    const std::uint32_t fr = (colour >> 16) & 255, fg = (colour >> 8) & 255, fb = colour & 255;
    for (int dy = y0; dy < y1; ++dy) {
        const std::uint8_t* __restrict a =
            text.alpha.data() + static_cast<std::size_t>(dy - y) * text.w;
        std::uint32_t* __restrict d = dst.row(dy);
        // No test for clear or solid coverage: the blend gives the background and the colour
        // there by itself, and a loop without branches vectorises.
        for (int dx = x0; dx < x1; ++dx) {
            std::uint32_t k = a[dx - x], p = d[dx];
            d[dx] = BlendChannel((p >> 16) & 255, fr, k) << 16 |
                    BlendChannel((p >> 8) & 255, fg, k) << 8 | BlendChannel(p & 255, fb, k);
        }
    }
}

} // namespace varo
