#pragma once

// Waiting for the window's events with few system calls. Each look at the system for input (an
// SDL pump) costs several calls into the X connection and the joystick watchers, so the wait
// sleeps on the X connection itself and looks once when it wakes; the frame that follows takes
// its events from that look, unless it is older than a few milliseconds. Without a wait (the game's
// no-wait mode, or a caller that only polls) every take looks first, as SDL's own poll does. A
// joystick plugged in is seen by the look after each wait, so within a frame.

#include <SDL.h>

#include <cstdint>

namespace varo {

class EventWait {
  public:
    explicit EventWait(SDL_Window* window);

    // The next event from SDL's queue, refilled first unless a wait just did.
    bool Next(SDL_Event& ev);
    // Sleeps until input arrives or ms pass, then looks once. Events already waiting end it
    // at once.
    void Wait(std::uint32_t ms);

  private:
    void pump();

    void* display_ = nullptr; // the X connection, where SDL uses X
    int fd_ = -1;
    std::uint64_t lastPump_ = 0;
    bool waited_ = false; // the last look ended a wait
};

} // namespace varo
