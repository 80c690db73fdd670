#include "gfx/sdl/motif_hints.h"

#include "gfx/sdl/x11_display.h"

namespace varo {

void OfferOnlyMoveAndClose(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Window x = X11DisplayOf(window);
    if (!x) return;
    // The Motif window-manager hints, as window managers still read them.
    constexpr unsigned long kFunctions = 1, kDecorations = 2; // which fields count
    constexpr unsigned long kFuncMove = 4, kFuncClose = 32;   // what the user may do
    constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16; // what is drawn
    const unsigned long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                                    kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(x.display, x.id, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(x.display);
#else
    (void)window;
#endif
}

} // namespace varo
