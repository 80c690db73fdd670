#pragma once

// The scrolling landscape's drawing: a ring of tile rows and the playfield's view into it.

#include "gfx/image.h"

#include <cstdint>
#include <span>

namespace varo {

// Lines in the ring: 21 tile rows of 16, one more than the playfield shows.
constexpr int kRingLines = 336;

// Draws one row of 16 tile codes (high nibble the sheet's row, low nibble its column) into the
// ring at that line.
void DrawMapRow(Image& ring, int line, std::span<const std::uint8_t, 16> codes, const Image& tiles);
// Copies the 320 lines of the ring from scrollY on into the playfield, wrapping past its end;
// inverted, every pixel takes its complement on the way (the damage flash).
void ShowRing(Image& display, const Image& ring, int scrollY, bool inverted = false);

} // namespace varo
