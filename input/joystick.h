#pragma once

// The joystick: its detection, its rest position, and its reading into the input flags.

#include "game/game.h"

namespace varo {

// Finds the first of the two joystick ids that answers; disables mnuUseJoy when none does.
void InitJoystick(Game& g);
// Records the stick's present position as its rest position.
void ReadJoyCenter(Game& g);
// Rewrites the five input flags from the stick.
void PollJoystick(Game& g);
// A stick was plugged in after start-up: detect it as start-up would have.
void OnJoystickAdded(Game& g);
// A stick was unplugged: if it was the one in use, the next one plugged in is detected afresh.
void OnJoystickRemoved(Game& g);

} // namespace varo
