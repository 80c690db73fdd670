// Starts a program under X and reports how long after the exec its window caption first
// contains a given text: the game sets "V ARO  fps:1" right after presenting its first frame.
// The probe listens for window creation and caption changes instead of polling, so the figure
// is exact to the X server's event delivery (well under a millisecond).
//
// Usage: first_frame_probe TEXT TIMEOUT_MS PROGRAM [ARGS...]
// Prints "pid N" at once and "first_frame_ms X" when the caption appears, then waits for the
// program and exits with its status (or 3 on time-out, leaving the program running).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string caption(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string s;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        s.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    if (s.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            s = name;
            XFree(name);
        }
    }
    return s;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; } // windows may vanish while we look

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_frame_probe TEXT TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string text = argv[1];
    const int timeoutMs = std::atoi(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "first_frame_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::perror("first_frame_probe: exec");
        _exit(127);
    }
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);

    bool found = false;
    while (!found) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (ms > timeoutMs) break;
        if (XPending(d) == 0) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 5);
            continue;
        }
        XEvent ev;
        XNextEvent(d, &ev);
        Window w = 0;
        if (ev.type == CreateNotify) {
            w = ev.xcreatewindow.window;
            XSelectInput(d, w, PropertyChangeMask);
            XSync(d, False); // from here on no caption change is missed; look once for earlier ones
        } else if (ev.type == PropertyNotify &&
                   (ev.xproperty.atom == XA_WM_NAME ||
                    ev.xproperty.atom == XInternAtom(d, "_NET_WM_NAME", False))) {
            w = ev.xproperty.window;
        }
        if (w && caption(d, w).find(text) != std::string::npos) {
            double at = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            std::printf("first_frame_ms %.1f\n", at);
            std::fflush(stdout);
            found = true;
        }
    }
    XCloseDisplay(d);
    if (!found) return 3;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
