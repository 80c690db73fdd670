// The floor the game's CPU figures are measured against: a program that does nothing but wait
// 30 ms and present a whole window of the game's size, through the same toolkit and present
// path, for as long as it is told (or until SIGTERM). What the game costs above this is its own.
//
// Usage: floor [seconds] [scale]     (default: 20 s; scale 0 picks it as the game does)

#include "gfx/sdl/sdl_toolkit.h"

#include <csignal>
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
    const std::uint32_t start = tk->TimeGetTime();
    for (int frame = 0; !stop && tk->TimeGetTime() - start < seconds * 1000; ++frame) {
        tk->WaitEvent(30);
        InputEvent ev;
        while (tk->PollEvent(ev))
            if (ev.kind == EventKind::Close) stop = 1;
        tk->Present(WholePicture(pictures[frame & 1]));
    }
    std::printf("floor: done\n");
    return 0;
}
