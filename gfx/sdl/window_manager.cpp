#include "gfx/sdl/window_manager.h"

#include "gfx/sdl/x11_display.h"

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

// Looks at every queued event without taking any: the predicate never matches.
Bool seeLeftRelease(Display*, XEvent* ev, XPointer seen) {
    if (ev->type == ButtonRelease && ev->xbutton.button == Button1)
        *reinterpret_cast<bool*>(seen) = true;
    return False;
}
#endif

} // namespace

bool WindowManagerMovesWindows(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const X11Window x = X11DisplayOf(window)) {
        // Errors of earlier requests still go to the handler that was in place for them.
        XSync(x.display, False);
        XErrorHandler previous = XSetErrorHandler(ignoreXError);
        bool moves = x11ManagerMoves(x.display);
        XSync(x.display, False);
        XSetErrorHandler(previous);
        return moves;
    }
#endif
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
}

void ManagerMove::Started(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!X11DisplayOf(window)) return;
#else
    return;
#endif
    window_ = window;
    // SDL keeps the release of a press it never reported to itself: only the raw X events tell.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ManagerMove::stop() {
    window_ = nullptr;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool ManagerMove::Handle(const SDL_Event& ev) {
    if (ev.type != SDL_SYSWMEVENT) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window_ == nullptr || ev.syswm.msg == nullptr || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
        return true;
    const XEvent& x = ev.syswm.msg->msg.x11.event;
    if (x.type == LeaveNotify && x.xcrossing.mode == NotifyGrab) {
        stop(); // the manager has the pointer: its move ends with the release
    } else if (x.type == ButtonRelease && x.xbutton.button == Button1) {
        if (const X11Window w = X11DisplayOf(window_)) {
            Display* display = w.display;
            constexpr long kMoveResizeCancel = 11;
            XEvent cancel{};
            cancel.xclient.type = ClientMessage;
            cancel.xclient.window = w.id;
            cancel.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
            cancel.xclient.format = 32;
            cancel.xclient.data.l[0] = x.xbutton.x_root;
            cancel.xclient.data.l[1] = x.xbutton.y_root;
            cancel.xclient.data.l[2] = kMoveResizeCancel;
            cancel.xclient.data.l[3] = Button1;
            cancel.xclient.data.l[4] = 1; // from a normal application
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &cancel);
            XFlush(display);
        }
        stop();
    }
#endif
    return true;
}

bool LeftReleaseQueued(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Window x = X11DisplayOf(window);
    if (!x) return false;
    bool seen = false;
    XEvent unused;
    // Also reads what has arrived on the connection but not yet been queued.
    XCheckIfEvent(x.display, &unused, seeLeftRelease, reinterpret_cast<XPointer>(&seen));
    return seen;
#else
    (void)window;
    return false;
#endif
}

} // namespace varo
