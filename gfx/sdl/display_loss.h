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

    bool Happened() const { return state_.happened; }
    // The settings are saved and the toolkit is closing its window: a loss from now on ends the
    // process at once. Xlib, left to return from the loss, would wait for ever inside SDL's
    // teardown for an answer that a dead server never sends.
    void Ending() { state_.ending = true; }

    struct State {
        bool happened = false, ending = false;
    };

  private:
    State state_;
};

// Ends the process at once, without the exit handlers of the libraries, any of which may still
// try the display.
[[noreturn]] void EndAfterDisplayLoss();

} // namespace varo
