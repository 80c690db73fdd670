#pragma once

#include "game/game.h"

namespace varo {

// Moves the ship by the direction flags, keeps it inside the playfield, draws it and its pods.
void MovePlayer(Game& g);

} // namespace varo
