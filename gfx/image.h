/*
 * Holds a software picture and packs colours into its pixel words. Nothing here checks
 * coordinates, so callers clip to w and h first.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace varo {

// A 32-bit software picture, one 0x00RRGGBB word per pixel, rows top to bottom.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> px;

    Image() = default;
    Image(int width, int height, std::uint32_t fill = 0)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

    // Widening y before the multiplication keeps the offset from overflowing int.
    std::uint32_t* row(int y) { return px.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* row(int y) const { return px.data() + static_cast<std::size_t>(y) * w; }
    std::uint32_t at(int x, int y) const { return row(y)[x]; }
    void resize(int width, int height, std::uint32_t fill);
};

// Components must lie in 0..255, as nothing masks them: Rgb(212, 208, 200) gives 0xD4D0C8, but 256
// would spill into the next channel.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

} // namespace varo
