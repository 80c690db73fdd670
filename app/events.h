#pragma once

// The window's event table: which handler of input/ and shell/ each of its events runs.

#include "game/game.h"
#include "gfx/pump.h"

namespace varo {

// Runs the window's event pump once with the window's own handlers: every key, mouse, menu,
// timer and joystick handler runs inside this call and nowhere else.
void DoEvents(Game& g, PumpState& pump);

} // namespace varo
