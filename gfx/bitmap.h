#pragma once

#include "gfx/image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace varo {

// Decodes a BMP file image (1, 4, 8, 24 or 32 bits per pixel, uncompressed, either row order)
// into a 32-bit picture; nullopt when the bytes are not such a bitmap.
std::optional<Image> DecodeBitmap(std::span<const std::uint8_t> bytes);

} // namespace varo
