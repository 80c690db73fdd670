#pragma once

// Play: the start of a game, one frame of it, and the loop that runs frames until it ends.

#include "game/game.h"

namespace varo {

// Runs one game: the reset, then frames until GameMode leaves 1.
void PlayGame(Game& g);
// The start of a game.
void ResetGame(Game& g);
// One frame of play: the volley rule, the object routines in layer order, the present.
void PlayFrame(Game& g);
// Up to three new shots from the ship's current corner, on the fire cadence.
void VolleyRule(Game& g);

} // namespace varo
