#include "gfx/sdl/display_loss.h"

#include "gfx/sdl/x11_display.h"

#include <cstdio>

#include <unistd.h>

namespace varo {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own I/O error handler prints its "fatal IO error" message; ours says what happens next.
int quietIoError(Display*) { return 0; }

// Called once the connection is gone. Returning (instead of Xlib's exit) leaves the display in
// a failed state where most further calls return at once; the ones that wait for an event never
// return, so once the settings are saved the process ends here.
void noteLoss(Display*, void* data) {
    auto* state = static_cast<DisplayLoss::State*>(data);
    state->happened = true;
    if (state->ending) {
        std::fprintf(stderr, "varo: lost the connection to the display; ending\n");
        EndAfterDisplayLoss();
    }
    std::fprintf(stderr, "varo: lost the connection to the display; saving and ending\n");
}
#endif

} // namespace

DisplayLoss::DisplayLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Window x = X11DisplayOf(window);
    if (!x) return;
    XSetIOErrorHandler(quietIoError);
    XSetIOErrorExitHandler(x.display, noteLoss, &state_);
#else
    (void)window;
#endif
}

void EndAfterDisplayLoss() {
    std::fflush(nullptr);
    _exit(1);
}

} // namespace varo
