#include "gfx/sdl/window_drag.h"

namespace varo {

void WindowDrag::Begin(SDL_Window* window, int grabX, int grabY) {
    window_ = window;
    grabX_ = grabX;
    grabY_ = grabY;
}

bool WindowDrag::Handle(const SDL_Event& ev) {
    if (window_ == nullptr) return false;
    if (ev.type == SDL_MOUSEBUTTONUP) {
        if (ev.button.button != SDL_BUTTON_LEFT) return false;
        window_ = nullptr;
        return true;
    }
    if (ev.type != SDL_MOUSEMOTION) return false;

    // Positions are relative to the window, which moves under them: queued motions all predate
    // the next move, so only the newest one counts, or the window would overshoot.
    SDL_Event motion = ev;
    SDL_Event later;
    while (SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1)
        motion = later;
    if ((motion.motion.state & SDL_BUTTON_LMASK) == 0) {
        window_ = nullptr;
        return true;
    }
    int dx = motion.motion.x - grabX_;
    int dy = motion.motion.y - grabY_;
    if (dx != 0 || dy != 0) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(window_, &wx, &wy);
        SDL_SetWindowPosition(window_, wx + dx, wy + dy);
    }
    return true;
}

} // namespace varo
