/*
 * Renders each distinct line once per font through the toolkit, and blends a line's coverage into
 * an image pixel by pixel.
 */
#include "gfx/text.h"

namespace varo {

const TextBitmap& RenderCached(TextCache& cache, Toolkit& tk, const FontSpec& font,
                               std::string_view utf8) {
    TextCache::Key key{font.face, font.points, font.bold, font.italic, std::string(utf8)};
    auto it = cache.lines.find(key);
    // Map nodes stay put, so the returned reference survives later insertions; nothing is evicted
    // here, so each new text adds an entry.
    if (it == cache.lines.end()) it = cache.lines.emplace(key, tk.RenderText(font, utf8)).first;
    return it->second;
}

void DrawText(Image& dst, int x, int y, const TextBitmap& text, std::uint32_t colour) {
    for (int j = 0; j < text.h; ++j) {
        int dy = y + j;
        if (dy < 0 || dy >= dst.h) continue;
        const std::uint8_t* a = text.alpha.data() + static_cast<std::size_t>(j) * text.w;
        std::uint32_t* d = dst.row(dy);
        for (int i = 0; i < text.w; ++i) {
            int dx = x + i;
            unsigned k = a[i];
            if (k == 0 || dx < 0 || dx >= dst.w) continue;
            std::uint32_t p = d[dx];
            auto mix = [k](std::uint32_t bg, std::uint32_t fg) {
                // Adding 127 rounds to nearest: k 128 with fg 255 over bg 0 gives 32767 / 255 =
                // 128, and k 255 gives fg exactly.
                return (fg * k + bg * (255 - k) + 127) / 255;
            };
            d[dx] = mix((p >> 16) & 255, (colour >> 16) & 255) << 16 |
                    mix((p >> 8) & 255, (colour >> 8) & 255) << 8 | mix(p & 255, colour & 255);
        }
    }
}

} // namespace varo
