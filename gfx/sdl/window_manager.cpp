#include "gfx/sdl/window_manager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace varo {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window that a running EWMH window manager names on the root window, or None.
::Window supportingWindow(Display* display, ::Window on) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window found = None;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return found;
}

// A request that fails while the check runs makes its call return an error, which the check
// reads as "no window manager"; it must not reach the default handler, which ends the process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool x11ManagerMoves(Display* display) {
    ::Window root = DefaultRootWindow(display);
    ::Window wm = supportingWindow(display, root);
    // A stale property left by a manager that has gone does not point back at itself.
    if (wm == None || supportingWindow(display, wm) != wm) return false;
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    Atom moveResize = XInternAtom(display, "_NET_WM_MOVERESIZE", True);
    if (supported == None || moveResize == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !offered; ++i) offered = atoms[i] == moveResize;
    }
    if (data) XFree(data);
    return offered;
}
#endif

} // namespace

bool WindowManagerMovesWindows(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11: {
        Display* display = info.info.x11.display;
        // Errors of earlier requests still go to the handler that was in place for them.
        XSync(display, False);
        XErrorHandler previous = XSetErrorHandler(ignoreXError);
        bool moves = x11ManagerMoves(display);
        XSync(display, False);
        XSetErrorHandler(previous);
        return moves;
    }
#endif
    case SDL_SYSWM_WAYLAND: return true;
    default: return false;
    }
}

} // namespace varo
