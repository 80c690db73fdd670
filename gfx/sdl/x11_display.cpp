/*
 * Gets a window's native handles from SDL, yielding them only under X11.
 */
#include "gfx/sdl/x11_display.h"

namespace varo {

#if defined(SDL_VIDEO_DRIVER_X11)
X11Window X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version, so it must be set first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}
#endif

} // namespace varo
