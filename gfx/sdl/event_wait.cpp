#include "gfx/sdl/event_wait.h"

#include "gfx/sdl/x11_display.h"

#include <poll.h>
#include <time.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace varo {

namespace {

// How long the look a wait ended with stands for the events taken after it.
constexpr std::uint64_t kLookEveryMs = 4;

} // namespace

EventWait::EventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const X11Window x = X11DisplayOf(window)) {
        display_ = x.display;
        fd_ = ConnectionNumber(x.display);
    }
#else
    (void)window;
#endif
}

void EventWait::pump() {
    SDL_PumpEvents();
    lastPump_ = SDL_GetTicks64();
    waited_ = false;
}

bool EventWait::Next(SDL_Event& ev) {
    if (!waited_ || SDL_GetTicks64() - lastPump_ >= kLookEveryMs) pump();
    return SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

void EventWait::Wait(std::uint32_t ms) {
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    if (fd_ < 0) {
        // Elsewhere SDL's own wait, which leaves the event it woke on in the queue.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        lastPump_ = SDL_GetTicks64();
        waited_ = true;
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* display = static_cast<Display*>(display_);
    // Events Xlib has read already would not wake the poll; requests still buffered would
    // never be answered.
    if (XEventsQueued(display, QueuedAlready) == 0) {
        XFlush(display);
        // Until the millisecond clock has moved on by ms, rather than for ms from now: a frame
        // then begins on the millisecond it is due, not up to one later, which made every few
        // frames a millisecond short of the rest.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t nowNs = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
        const std::int64_t left = (nowNs / 1'000'000 + ms) * 1'000'000 - nowNs;
        timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                         static_cast<long>(left % 1'000'000'000)};
        pollfd p{fd_, POLLIN, 0};
        ::ppoll(&p, 1, &timeout, nullptr);
    }
#endif
    pump();
    waited_ = true;
}

} // namespace varo
