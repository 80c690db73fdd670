#pragma once

// The menu commands' click handlers and the exit path.

#include "game/game.h"

namespace varo {

void mnuNew_Click(Game& g);
void mnuEnd_Click(Game& g);
void mnuOpSe_Click(Game& g);
void mnuOpSpeNo_Click(Game& g);
void mnuUseJoy_Click(Game& g);
// Runs the click handler of the menu item.
void MenuClick(Game& g, MenuId item);

// The window was closed (or the system asked the program to quit).
[[noreturn]] void Form_Unload(Game& g);
// Saves the settings and ends the process at once.
[[noreturn]] void ExitPath(Game& g);

} // namespace varo
