#include "gfx/sdl/display_loss.h"

#include "gfx/sdl/x11_display.h"

#include <cstdio>

#include <unistd.h>

namespace varo {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's handler takes nothing but the display: the one window's state is found here.
DisplayLoss::State* watched = nullptr;

int onLoss(Display*) {
    DisplayLoss::State* state = watched;
    if (state != nullptr && !state->happened && !state->ending && state->save) {
        state->happened = true;
        std::fprintf(stderr, "varo: lost the connection to the display; saving and ending\n");
        state->save(); // ends the process
    }
    std::fprintf(stderr, "varo: lost the connection to the display; ending\n");
    EndAfterDisplayLoss();
}
#endif

} // namespace

void InstallDisplayLossHandler() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(onLoss);
#endif
}

DisplayLoss::DisplayLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!X11DisplayOf(window)) return;
    InstallDisplayLossHandler(); // where the program did not already
    watched = &state_;
    watched_ = true;
#else
    (void)window;
#endif
}

DisplayLoss::~DisplayLoss() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (watched_) watched = nullptr;
#endif
}

void EndAfterDisplayLoss() {
    std::fflush(nullptr);
    _exit(1);
}

} // namespace varo
