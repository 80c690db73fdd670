#pragma once

// Where the program's own logic begins: start-up, then the title screen and a game in turn.

#include "game/game.h"

namespace varo {

// Everything start-up does before the first title screen.
void StartUp(Game& g);
// Start-up without the settings file: the window, the joystick, the built-in resources.
void PrepareGame(Game& g);
// Start-up, then the title screen and a game in turn, forever.
[[noreturn]] void Main(Game& g);

} // namespace varo
