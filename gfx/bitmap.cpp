/*
 * Turns the bytes of a BMP file into a 0xRRGGBB picture with its top row first. DecodeBitmap
 * checks the palette and the pixel area against the buffer's size before reading them, so the
 * pixel loop needs no bounds tests of its own. A failed check gives nullopt.
 */
#include "gfx/bitmap.h"

#include <cstdlib>

namespace varo {

namespace {

// Reads n bytes, lowest first, without a bounds check: 34 12 gives 0x1234.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

} // namespace

std::optional<Image> DecodeBitmap(std::span<const std::uint8_t> b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    std::uint32_t dataAt = le(b, 10, 4);
    std::uint32_t headerSize = le(b, 14, 4);
    if (headerSize < 40 || 14 + headerSize > b.size()) return std::nullopt;
    int w = static_cast<std::int32_t>(le(b, 18, 4));
    int hRaw = static_cast<std::int32_t>(le(b, 22, 4));
    int bpp = static_cast<int>(le(b, 28, 2));
    std::uint32_t compression = le(b, 30, 4);
    std::uint32_t colours = le(b, 46, 4);
    bool topDown = hRaw < 0;
    int h = std::abs(hRaw);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || compression != 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;

    // Entries past the file's colour count stay 0, so a pixel that indexes beyond a short palette
    // comes out black.
    std::uint32_t palette[256] = {};
    if (bpp <= 8) {
        // A stored count of 0 means the full palette, such as 16 colours at 4 bits.
        std::size_t count = colours ? colours : (1u << bpp);
        if (count > 256) return std::nullopt;
        std::size_t at = 14 + headerSize;
        if (at + count * 4 > b.size()) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i)
            palette[i] = le(b, at + i * 4, 4) & 0xFFFFFFu; // stored as B, G, R, reserved
    }

    // Rows are padded to 4 bytes: 5 pixels at 24 bits fill 15 bytes and take 16.
    std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    // Testing dataAt first keeps the subtraction from wrapping below zero.
    if (dataAt > b.size() || stride * h > b.size() - dataAt) return std::nullopt;

    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = b.data() + dataAt + stride * (topDown ? y : h - 1 - y);
        std::uint32_t* dst = img.row(y);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1: dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
            case 8: dst[x] = palette[src[x]]; break;
            case 24:
                dst[x] = static_cast<std::uint32_t>(src[3 * x + 2]) << 16 | src[3 * x + 1] << 8 |
                         src[3 * x];
                break;
            case 32:
                dst[x] = static_cast<std::uint32_t>(src[4 * x + 2]) << 16 | src[4 * x + 1] << 8 |
                         src[4 * x];
                break;
            }
        }
    }
    return img;
}

} // namespace varo
