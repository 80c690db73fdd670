// The floor the game's CPU figures are measured against: a program that does nothing but
// present a whole window of the game's size every 30 ms, through the same toolkit and present
// path, for as long as it is told (or until SIGTERM). What the game costs above this is its own.
// Its clock is the game's: a frame starts once 30 ms have passed since the last one started,
// and every wake-up before that (a held key's auto-repeat, say) takes the waiting events and
// sleeps again.
//
// Usage: floor [seconds] [scale]     (default: 20 s; scale 0 picks it as the game does)

#include "gfx/sdl/sdl_toolkit.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t stop = 0;

void onTerm(int) { stop = 1; }

} // namespace

int main(int argc, char** argv) {
    using namespace varo;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const int scale = argc > 2 ? std::atoi(argv[2]) : 0;
    std::signal(SIGTERM, onTerm);
    auto tk = CreateSdlToolkit({scale});
    if (!tk) return 1;
    tk->SetCaption("VARO floor");
    tk->ShowWindow();
    // Two pictures in turn, made before the loop, so that every present sends new pixels.
    Image pictures[2] = {Image(kWindowWidth, kWindowHeight), Image(kWindowWidth, kWindowHeight)};
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                pictures[i].row(y)[x] = Rgb((x + 40 * i) & 255, (y * 3) & 255, (x ^ y) & 255);
    constexpr std::uint32_t kWaitMs = 30;
    const std::uint32_t start = tk->TimeGetTime();
    std::uint32_t lastFrame = start - kWaitMs;
    for (int frame = 0; !stop && tk->TimeGetTime() - start < seconds * 1000;) {
        std::uint32_t since = tk->TimeGetTime() - lastFrame;
        if (since < kWaitMs) tk->WaitEvent(kWaitMs - since);
        InputEvent ev;
        while (tk->PollEvent(ev))
            if (ev.kind == EventKind::Close) stop = 1;
        std::uint32_t now = tk->TimeGetTime();
        if (now - lastFrame < kWaitMs) continue;
        lastFrame = now;
        tk->Present(WholePicture(pictures[frame++ & 1]));
    }
    std::printf("floor: done\n");
    return 0;
}
