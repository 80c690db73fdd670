#pragma once

#include <SDL.h>

namespace varo {

// Losing the X server (it stopped, or xkill closed the game's connection) ends the process in
// Xlib's default handler, before anything is saved. While this lives, the loss is only noted,
// with one line on stderr, so that the game can take its exit path; from then on nothing may
// talk to the display again. Other video drivers are left alone.
class DisplayLoss {
  public:
    explicit DisplayLoss(SDL_Window* window);
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    bool Happened() const { return happened_; }

  private:
    bool happened_ = false;
};

} // namespace varo
