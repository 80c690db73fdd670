// What the desktop tests need of X that xdotool cannot do:
//   wm_watch wm      a window manager that only maps and places windows as asked and offers
//                    _NET_WM_MOVERESIZE: for a move it takes the pointer until the button comes
//                    up or the client calls the move off, as real ones do, and prints a line for
//                    each step (a press that comes while it moves means the window was stuck to
//                    the pointer); "watching" first, once it manages the screen
//   wm_watch click   presses and releases the left button at the pointer in one request burst,
//                    as a quick tap on a touchpad does: the release is there before the press is
//                    even read

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr long kMoveResizeCancel = 11;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Requests sent to the window manager reach only the client that redirects the root's
// substructure, so to see them the watcher has to be the window manager.
int manage(Display* d) {
    ::Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d, False);
    Atom moveResize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
    Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    ::Window self = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(d, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&moveResize), 1);
    for (::Window on : {root, self})
        XChangeProperty(d, on, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&self), 1);
    XSync(d, False);
    say("watching");
    bool moving = false;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapRequest) {
            XMapWindow(d, ev.xmaprequest.window);
        } else if (ev.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = ev.xconfigurerequest;
            XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
            XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &c);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == moveResize) {
            if (ev.xclient.data.l[2] == kMoveResizeCancel) {
                say("move called off");
                if (moving) XUngrabPointer(d, CurrentTime);
                moving = false;
            } else {
                say("move request");
                moving = XGrabPointer(d, root, False,
                                      ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                      GrabModeAsync, GrabModeAsync, None, None,
                                      CurrentTime) == GrabSuccess;
            }
        } else if (ev.type == ButtonPress && moving) {
            say("press while moving: the window was stuck to the pointer");
        } else if (ev.type == ButtonRelease && moving) {
            say("move ended");
            XUngrabPointer(d, CurrentTime);
            moving = false;
        }
        XFlush(d);
    }
}

int click(Display* d) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "wm_watch: cannot open the display\n");
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "wm") == 0) return manage(d);
    if (argc == 2 && std::strcmp(argv[1], "click") == 0) return click(d);
    std::fprintf(stderr, "usage: wm_watch wm|click\n");
    return 2;
}
