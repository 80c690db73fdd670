#include "gfx/draw_text.h"

#include "gfx/clones.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Four pixels' channels, and the same as 16-bit lanes, where the blend's sums fit (at most
// 255 * 255 + 127 + 1 + 254).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using Lanes4 = std::uint32_t __attribute__((vector_size(16)));

// BlendChannel on every channel of four pixels at once, at the four coverages in the low bytes
// of `four`; the fourth byte of each pixel comes out 0.
inline void blendFour(std::uint32_t* d, std::uint32_t four, Words16 colour, Bytes16 keep) {
    Bytes16 a = reinterpret_cast<Bytes16>(Lanes4{four, 0, 0, 0});
    Bytes16 k = __builtin_shufflevector(a, a, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    Bytes16 p;
    std::memcpy(&p, d, 16);
    Words16 bg = __builtin_convertvector(p & keep, Words16);
    Words16 kw = __builtin_convertvector(k, Words16);
    Words16 n = colour * kw + bg * (255 - kw) + 127;
    n = (n + 1 + (n >> 8)) >> 8;
    Bytes16 out = __builtin_convertvector(n, Bytes16);
    std::memcpy(d, &out, 16);
}

} // namespace

VARO_AVX2_CLONES
void DrawText(Image& dst, int x, int y, const TextBitmap& text, std::uint32_t colour,
              ClipRect clip) {
    int x0 = std::max({0, x, clip.x0}), x1 = std::min({dst.w, x + text.w, clip.x1});
    int y0 = std::max({0, y, clip.y0}), y1 = std::min({dst.h, y + text.h, clip.y1});
    const std::uint32_t fr = (colour >> 16) & 255, fg = (colour >> 8) & 255, fb = colour & 255;
    // In memory a pixel is blue, green, red and a byte the picture does not use.
    const auto b = static_cast<std::uint16_t>(fb), g = static_cast<std::uint16_t>(fg),
               r = static_cast<std::uint16_t>(fr);
    const Words16 colours = {b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0};
    const std::uint32_t solid = colour & 0xFFFFFF;
    const Bytes16 keep = reinterpret_cast<Bytes16>(Lanes4{} + 0xFFFFFFu);
    for (int dy = y0; dy < y1; ++dy) {
        const std::uint8_t* a = text.alpha.data() + static_cast<std::size_t>(dy - y) * text.w - x;
        std::uint32_t* d = dst.row(dy);
        int dx = x0;
        // Most of a line of text is clear: four clear pixels keep the background as the blend
        // would, and are passed over; four solid ones take the colour as the blend would.
        for (; dx + 4 <= x1; dx += 4) {
            std::uint32_t four;
            std::memcpy(&four, a + dx, 4);
            if (four == 0xFFFFFFFFu)
                std::fill_n(d + dx, 4, solid);
            else if (four != 0)
                blendFour(d + dx, four, colours, keep);
        }
        for (; dx < x1; ++dx) {
            std::uint32_t k = a[dx], p = d[dx];
            d[dx] = BlendChannel((p >> 16) & 255, fr, k) << 16 |
                    BlendChannel((p >> 8) & 255, fg, k) << 8 | BlendChannel(p & 255, fb, k);
        }
    }
}

} // namespace varo
