// What a player feels: the time from a key going down to the next present, and the steadiness of
// the frames. The real game plays by itself on the SDL toolkit under X (Z held, F2 at game over)
// while a second thread presses the left arrow through the X server's test extension at random
// moments, each press 20 ms long (shorter than the auto-repeat delay). A press is counted from
// just before the X server is told of it to the end of the first present whose frame began after
// the game took the key event. A press at a random moment waits on average half a frame for the
// next frame to begin: that is the floor, WaitMs / 2.
//
// Usage: key_latency [presses] [scale]     (default: 600 presses, scale 1)
// Needs DISPLAY; prints the figures and one "key_latency ..." line for bench/run-figures.

#include "app/startup.h"
#include "app/window_loop.h"
#include "bench/autoplay_toolkit.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/sdl/sdl_toolkit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace varo;
using Clock = std::chrono::steady_clock;

struct Stop {};

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Records when the game takes each press of the left arrow and when each present begins and ends.
class RecordingToolkit : public AutoPlayToolkit {
  public:
    using AutoPlayToolkit::AutoPlayToolkit;

    std::vector<Clock::time_point> taken;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> presents;
    std::atomic<bool> done{false};
    Clock::time_point stopAt = Clock::time_point::max();

    bool PollEvent(InputEvent& ev) override {
        if (!AutoPlayToolkit::PollEvent(ev)) return false;
        if (ev.kind == EventKind::KeyDown && ev.key == vk::Left && !ev.repeat)
            taken.push_back(Clock::now());
        return true;
    }
    void Present(const WindowFrame& window) override {
        auto t0 = Clock::now();
        AutoPlayToolkit::Present(window);
        auto t1 = Clock::now();
        presents.emplace_back(t0, t1);
        if (done && t1 > stopAt) throw Stop{};
        if (done && stopAt == Clock::time_point::max())
            stopAt = t1 + std::chrono::milliseconds(200);
    }
};

Window findWindow(Display* d, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(d, w, &got) && got) {
        bool match = std::strstr(got, name) != nullptr;
        XFree(got);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// Moves the pointer into the game's window (the focus follows it) and presses the left arrow
// at random moments; returns the moment of each press.
std::vector<Clock::time_point> press(int presses, std::atomic<bool>& shown) {
    std::vector<Clock::time_point> at;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return at;
    while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Window w = 0;
    for (int i = 0; i < 200 && !w; ++i) {
        w = findWindow(d, DefaultRootWindow(d), "fps:");
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (w) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 100, 150, &x, &y, &child);
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        KeyCode left = XKeysymToKeycode(d, XK_Left);
        std::mt19937 rng(std::random_device{}());
        // Gaps of 60 to 140 ms: every phase of the 30 ms frame comes up alike.
        std::uniform_int_distribution<int> gapUs(60000, 140000);
        for (int i = 0; i < presses; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
            at.push_back(Clock::now());
            XTestFakeKeyEvent(d, left, True, 0);
            XFlush(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            XTestFakeKeyEvent(d, left, False, 0);
            XFlush(d);
        }
        XSync(d, False);
    }
    XCloseDisplay(d);
    return at;
}

struct Stats {
    double mean = 0, sd = 0, median = 0, p90 = 0, p99 = 0, max = 0;
};

Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    double total = 0;
    for (double x : v) total += x;
    s.mean = total / static_cast<double>(v.size());
    double sq = 0;
    for (double x : v) sq += (x - s.mean) * (x - s.mean);
    s.sd = std::sqrt(sq / static_cast<double>(v.size()));
    s.median = v[v.size() / 2];
    s.p90 = v[v.size() * 90 / 100];
    s.p99 = v[v.size() * 99 / 100];
    s.max = v.back();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::atoi(argv[1]) : 600;
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    if (presses < 10) {
        std::fprintf(stderr, "usage: key_latency [presses >= 10] [scale]\n");
        return 2;
    }
    XInitThreads(); // the pressing thread has an X connection of its own
    auto sdl = CreateSdlToolkit({scale});
    if (!sdl) return 1;
    RecordingToolkit tk(std::move(sdl));

    // Settings in a folder of our own: the run must not read or write a real VARO.INI.
    auto dir = std::filesystem::temp_directory_path() / ("varo-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto game = std::make_unique<Game>(tk);
    auto loop = std::make_unique<WindowLoop>(*game);
    game->SettingsPath = (dir / "VARO.INI").string();
    StartUp(*game);
    tk.game = game.get();
    const int waitMs = game->WaitMs;

    std::atomic<bool> shown{false};
    std::vector<Clock::time_point> pressed;
    std::thread presser([&] {
        pressed = press(presses, shown);
        tk.done = true;
    });
    try {
        for (;;) {
            shown = true;
            TitleScreen(*game);
            PlayGame(*game);
        }
    } catch (const Stop&) {
    }
    presser.join();
    loop.reset();
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    if (pressed.empty() || tk.taken.size() != pressed.size()) {
        std::fprintf(stderr, "key_latency: %zu presses sent, %zu taken by the game\n",
                     pressed.size(), tk.taken.size());
        return 1;
    }
    // Each press against the first present that began after the game took it.
    std::vector<double> latency;
    std::size_t p = 0;
    for (std::size_t i = 0; i < pressed.size(); ++i) {
        while (p < tk.presents.size() && tk.presents[p].first < tk.taken[i]) ++p;
        if (p == tk.presents.size()) break;
        latency.push_back(msBetween(pressed[i], tk.presents[p].second));
    }
    // Frame intervals from one present's start to the next, from the first press on.
    std::vector<double> interval;
    for (std::size_t i = 1; i < tk.presents.size(); ++i)
        if (tk.presents[i - 1].first >= pressed.front())
            interval.push_back(msBetween(tk.presents[i - 1].first, tk.presents[i].first));

    Stats k = stats(latency), f = stats(interval);
    const double floor = waitMs / 2.0;
    std::printf("key down to the next present, %zu presses at random moments, %dx:\n",
                latency.size(), scale);
    // The press falls anywhere in a frame, so one run's mean is only good to about a frame's
    // spread over the square root of the presses.
    const double se = k.sd / std::sqrt(static_cast<double>(latency.size()));
    std::printf("  mean %.2f ms (+- %.2f, the standard error), median %.2f, p90 %.2f, p99 %.2f, "
                "max %.2f; floor (half a frame at WaitMs %d) %.1f ms; mean - floor %.2f ms\n",
                k.mean, se, k.median, k.p90, k.p99, k.max, waitMs, floor, k.mean - floor);
    std::printf("frame interval, %zu frames: mean %.3f ms, sd %.3f, p99 %.3f, max %.3f\n",
                interval.size(), f.mean, f.sd, f.p99, f.max);
    std::printf("key_latency mean %.3f median %.3f p90 %.3f p99 %.3f floor %.3f interval_mean "
                "%.3f interval_sd %.3f interval_p99 %.3f se %.3f\n",
                k.mean, k.median, k.p90, k.p99, floor, f.mean, f.sd, f.p99, se);
    return 0;
}
