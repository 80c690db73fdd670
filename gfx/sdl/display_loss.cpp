#include "gfx/sdl/display_loss.h"

#include <SDL_syswm.h>

#include <cstdio>

namespace varo {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own I/O error handler prints its "fatal IO error" message; ours says what happens next.
int quietIoError(Display*) { return 0; }

// Called once the connection is gone. Returning (instead of Xlib's exit) leaves the display in
// a failed state where every further call returns at once.
void noteLoss(Display*, void* flag) {
    std::fprintf(stderr, "varo: lost the connection to the display; saving and ending\n");
    *static_cast<bool*>(flag) = true;
}
#endif

} // namespace

DisplayLoss::DisplayLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(quietIoError);
    XSetIOErrorExitHandler(info.info.x11.display, noteLoss, &happened_);
#else
    (void)window;
#endif
}

} // namespace varo
