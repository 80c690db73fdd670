#pragma once

// The player's shots and the enemies' shots.

#include "game/game.h"

namespace varo {

// Draws, then moves, the player's shots and then the enemy shots.
void MoveShots(Game& g);
// An enemy shot from the craft's bottom edge, with a random drift and fall.
void FireEnemyShot(Game& g, const CraftRec& craft);

} // namespace varo
