#include "gfx/sdl/window_drag.h"

namespace varo {

void WindowDrag::Begin(SDL_Window* window, int grabX, int grabY) {
    window_ = window;
    grabX_ = grabX;
    grabY_ = grabY;
    SDL_GetWindowPosition(window, &baseX_, &baseY_);
}

bool WindowDrag::Handle(const SDL_Event& ev) {
    if (window_ == nullptr) return false;
    if (ev.type == SDL_MOUSEBUTTONUP) {
        if (ev.button.button != SDL_BUTTON_LEFT) return false;
        window_ = nullptr;
        return true;
    }
    if (ev.type != SDL_MOUSEMOTION) return false;
    if ((ev.motion.state & SDL_BUTTON_LMASK) == 0) {
        window_ = nullptr; // released where we could not see it
        return true;
    }

    // The pointer on screen, so that the window lands with the grab point under it.
    int pointerX = baseX_ + ev.motion.x;
    int pointerY = baseY_ + ev.motion.y;
    for (;;) {
        int x = pointerX - grabX_;
        int y = pointerY - grabY_;
        if (x == baseX_ && y == baseY_) break;
        // Under X the move has taken effect when this returns, so every motion queued by now
        // was made before it, relative to the old place; later ones are relative to the new.
        SDL_SetWindowPosition(window_, x, y);
        SDL_PumpEvents();
        bool stale = false;
        SDL_Event old;
        while (SDL_PeepEvents(&old, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
            pointerX = baseX_ + old.motion.x;
            pointerY = baseY_ + old.motion.y;
            stale = true;
        }
        baseX_ = x;
        baseY_ = y;
        if (!stale) break;
    }
    return true;
}

} // namespace varo
