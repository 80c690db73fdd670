#pragma once

#include "game/game.h"

namespace varo {

// A game has ended: at the game-over screen, or when play returns to the title. Saves a new high
// score at once rather than only at exit.
void GameEnded(Game& g);

} // namespace varo
