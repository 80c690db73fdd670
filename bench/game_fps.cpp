// Frames per second of the real game loop on the SDL toolkit with no wait between frames: the
// title screen, then play, through the real event pump, compose and present. Runs under the
// dummy video driver or under X, whichever SDL_VIDEODRIVER / DISPLAY select.
//
// Usage: game_fps [frames] [scale...]     (default: 20000 frames at scales 1 and 2)

#include "app/startup.h"
#include "app/window_loop.h"
#include "bench/autoplay_toolkit.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/sdl/sdl_toolkit.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace varo;
using Clock = std::chrono::steady_clock;

struct Stop {};

// Plays by itself, times Present, and ends the run at the n-th present.
class CountingToolkit : public AutoPlayToolkit {
  public:
    CountingToolkit(std::unique_ptr<Toolkit> inner, int frames)
        : AutoPlayToolkit(std::move(inner)), frames_(frames) {}

    int presents = 0;
    double presentSeconds = 0;
    Clock::time_point firstPresent, lastPresent;

    void Present(const WindowFrame& window) override {
        auto t0 = Clock::now();
        AutoPlayToolkit::Present(window);
        auto t1 = Clock::now();
        if (presents == 0)
            firstPresent = t1;
        else
            presentSeconds += std::chrono::duration<double>(t1 - t0).count();
        lastPresent = t1;
        if (++presents == frames_ + 1) throw Stop{};
    }

  private:
    int frames_;
};

bool run(int frames, int scale) {
    auto sdl = CreateSdlToolkit({scale});
    if (!sdl) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "?";
    CountingToolkit tk(std::move(sdl), frames);

    // Settings in a folder of our own: the run must not read or write a real VARO.INI.
    auto dir = std::filesystem::temp_directory_path() / ("varo-fps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto game = std::make_unique<Game>(tk);
    WindowLoop loop(*game);
    game->SettingsPath = (dir / "VARO.INI").string();
    StartUp(*game);
    game->WaitMs = 0;
    tk.game = game.get();
    try {
        for (;;) {
            TitleScreen(*game);
            PlayGame(*game);
        }
    } catch (const Stop&) {
    }
    // Measured from the end of the first present, so start-up and window mapping are left out.
    double s = std::chrono::duration<double>(tk.lastPresent - tk.firstPresent).count();
    std::printf("%-8s %5dx %8d %10.3f %12.0f %14.1f %10.0f%%\n", driverName.c_str(), scale, frames,
                s, frames / s, 1e6 * tk.presentSeconds / frames, 100 * tk.presentSeconds / s);
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<int> scales;
    for (int i = 2; i < argc; ++i) scales.push_back(std::atoi(argv[i]));
    if (scales.empty()) scales = {1, 2};
    if (frames < 1) {
        std::fprintf(stderr, "usage: game_fps [frames] [scale...]\n");
        return 2;
    }
    std::printf("%-8s %6s %8s %10s %12s %14s %11s\n", "driver", "scale", "frames", "seconds",
                "frames/s", "present us", "in present");
    for (int scale : scales)
        if (!run(frames, scale)) return 1;
    return 0;
}
