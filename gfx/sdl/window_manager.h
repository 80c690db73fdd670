#pragma once

#include <SDL.h>

namespace varo {

// Whether the desktop moves windows itself when a press lands on a draggable area: an X window
// manager that offers _NET_WM_MOVERESIZE, or a Wayland compositor. Bare X (as under Xvfb) and
// the headless drivers have none, and the game moves the window from the mouse instead.
bool WindowManagerMovesWindows(SDL_Window* window);

} // namespace varo
