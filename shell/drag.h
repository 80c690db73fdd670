#pragma once

#include "game/game.h"

#include <string_view>

namespace varo {

// Lets the user move the window as if by its caption while the left button stays down.
void DragWindow(Game& g);
// The mouse-down handlers of the playfield, the panel and its eight labels.
void ControlMouseDown(Game& g, std::string_view control, int Button);

} // namespace varo
