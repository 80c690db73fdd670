#pragma once

#include "game/game.h"

#include <string_view>

namespace varo {

void mnuNew_Click(Game& g);
void mnuEnd_Click(Game& g);
void mnuOpSe_Click(Game& g);
void mnuOpSpeNo_Click(Game& g);
void mnuUseJoy_Click(Game& g);
// Runs the click handler of the menu item with that name.
void MenuClick(Game& g, std::string_view item);

// The window was closed (or the system asked the program to quit).
[[noreturn]] void Form_Unload(Game& g);
// Saves the settings and ends the process at once.
[[noreturn]] void ExitPath(Game& g);

bool MenuChecked(Game& g, std::string_view item);
void SetMenuChecked(Game& g, std::string_view item, bool checked);

} // namespace varo
