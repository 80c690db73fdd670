#pragma once
// The project's one PNG writer, for the asset previews, the desktop icons and the screenshot:
// libpng's simplified interface, 8 bits a channel, compressed as libpng sees fit.
#include <cstdint>
#include <span>
#include <vector>

namespace varo {

// `pixels` holds h rows of w pixels of `channels` bytes each: 3 for RGB, 4 for RGBA.
// Throws std::runtime_error with libpng's reason when it cannot encode.
std::vector<std::uint8_t> EncodePng(int w, int h, int channels,
                                    std::span<const std::uint8_t> pixels);

} // namespace varo
