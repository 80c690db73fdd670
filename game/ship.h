#pragma once

// The player's ship and its two pods.

#include "game/game.h"

namespace varo {

// Moves the ship by the direction flags, keeps it inside the playfield, draws it and its pods.
void MovePlayer(Game& g);
// The left edge of the ship's picture in the sprite sheet: the column of its sideways
// direction, then of its flicker frame.
inline int ShipSheetX(const Game& g) { return 96 + 64 * g.PlayerDX + 32 * g.PlayerFrame; }

} // namespace varo
