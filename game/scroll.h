#pragma once

// The looping landscape: the decoded map, the ring of tile rows in MapSc and its scroll.

#include "game/game.h"

#include <cstdint>
#include <span>

namespace varo {

// Fills MapCells from the map resource: 16 tile codes a row; missing bytes read as 0x01.
void DecodeMap(Game& g, std::span<const std::uint8_t> map);
// Resets the ring of 21 rows in MapSc for a new screen and makes the first scroll step.
void FillBackground(Game& g);
// One background step: the view into Display, a new row every 16 steps, the damage flash.
void ScrollMap(Game& g);

} // namespace varo
