#pragma once

// The frame clock: the gate that every screen loop passes a frame through, and the rate caption.

#include "game/game.h"

namespace varo {

// True when at least WaitMs milliseconds have passed since the last frame began.
bool FrameGate(Game& g);
// Puts the frame rate into the caption a little more than once a second.
void ShowRate(Game& g);

} // namespace varo
