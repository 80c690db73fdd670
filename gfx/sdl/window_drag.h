#pragma once

// Moving the window with the mouse while the left button stays down, as dragging a caption does.

#include <SDL.h>

namespace varo {

// Follows mouse motion rather than a hit test: without a window manager a hit test moves
// nothing and swallows the press the game needs to see.
class WindowDrag {
  public:
    // grabX/grabY: where the button went down, in window points.
    void Begin(SDL_Window* window, int grabX, int grabY);
    bool Active() const { return window_ != nullptr; }
    // True when the event belonged to the drag and must not reach the game.
    bool Handle(const SDL_Event& ev);

  private:
    SDL_Window* window_ = nullptr;
    int grabX_ = 0;
    int grabY_ = 0;
    // Where the window stood when the system made the motion events now arriving: they are
    // relative to it.
    int baseX_ = 0;
    int baseY_ = 0;
};

} // namespace varo
