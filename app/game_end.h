#pragma once

// What the program does when a game ends, beside the exit path's save.

#include "game/game.h"

namespace varo {

// A game has ended: at the game-over screen, or when play returns to the title. Saves a new high
// score at once rather than only at exit.
void GameEnded(Game& g);

} // namespace varo
