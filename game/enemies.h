#pragma once

// Scouts and Raiders: how they come in, fly, fire and burst.

#include "game/game.h"

namespace varo {

// Spawns, draws, moves and fires Scouts, then Raiders.
void MoveEnemies(Game& g);
// Animates destroyed craft and frees them when their explosion is over.
void DrawExplosions(Game& g);

} // namespace varo
