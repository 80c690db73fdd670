#pragma once

// Dragging the window by its client area.

#include "game/game.h"

namespace varo {

// Lets the user move the window as if by its caption while the left button stays down.
void DragWindow(Game& g);
// The mouse-down handlers of the playfield, the panel and its nine labels.
void ControlMouseDown(Game& g, Control control, int Button);
// Tells the toolkit which parts of the window those controls cover: the visible playfield and
// the panel, never the menu bar.
void SetUpDragAreas(Game& g);

} // namespace varo
