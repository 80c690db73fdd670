#pragma once

#include <SDL.h>

namespace varo {

// Whether the desktop moves windows itself when a press lands on a draggable area: an X window
// manager that offers _NET_WM_MOVERESIZE, or a Wayland compositor. Bare X (as under Xvfb) and
// the headless drivers have none, and the game moves the window from the mouse instead.
bool WindowManagerMovesWindows(SDL_Window* window);

// Whether the left button's release already waits on the window's X connection: a click whose
// press and release came together. Always false elsewhere.
bool LeftReleaseQueued(SDL_Window* window);

// A press that the hit test handed to an X window manager as a move. When the button comes up
// before the manager has taken the pointer, the release reaches the window instead, and many
// managers would then go on moving the window until the next click: the move is called off.
class ManagerMove {
  public:
    // From the hit test, when it answers that the press moves the window.
    void Started(SDL_Window* window);
    // Takes the SDL_SYSWMEVENTs that Started asks for; true when the event was one.
    bool Handle(const SDL_Event& ev);

  private:
    void stop();
    SDL_Window* window_ = nullptr;
};

} // namespace varo
