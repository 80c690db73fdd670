#pragma once

// The X11 connection under an SDL window, for what SDL does not do itself: the window manager's
// hints and moves, the wait on the connection, the loss of the display.

#include <SDL.h>
#include <SDL_syswm.h>

namespace varo {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X display and window of an SDL window; a null display where the window is not on X11
// (Wayland, the dummy driver) or there is no window.
struct X11Window {
    Display* display = nullptr;
    ::Window id = 0;
    explicit operator bool() const { return display != nullptr; }
};

X11Window X11DisplayOf(SDL_Window* window);
#endif

} // namespace varo
