#include "gfx/sdl/motif_hints.h"

#include <SDL_syswm.h>

namespace varo {

void OfferOnlyMoveAndClose(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Motif window-manager hints, as window managers still read them.
    constexpr unsigned long kFunctions = 1, kDecorations = 2; // which fields count
    constexpr unsigned long kFuncMove = 4, kFuncClose = 32;   // what the user may do
    constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16; // what is drawn
    const unsigned long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                                    kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    Display* display = info.info.x11.display;
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
#else
    (void)window;
#endif
}

} // namespace varo
