// Frames per second of the real game loop on the SDL toolkit with no wait between frames: the
// title screen, then play, through the real event pump, compose and present. Runs under the
// dummy video driver or under X, whichever SDL_VIDEODRIVER / DISPLAY select.
//
// Usage: game_fps [frames] [scale...]     (default: 20000 frames at scales 1 and 2)

#include "app/startup.h"
#include "app/window_loop.h"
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

// Forwards every operation to the SDL toolkit. On top of that it presses Z on the title screen
// and F2 on the game-over screen (the game reads them as it reads real key events), keeps Z held,
// times Present, and ends the run at the n-th present.
class CountingToolkit : public Toolkit {
  public:
    CountingToolkit(std::unique_ptr<Toolkit> inner, int frames)
        : inner_(std::move(inner)), frames_(frames) {}

    Game* game = nullptr;
    int presents = 0;
    double presentSeconds = 0;
    Clock::time_point firstPresent, lastPresent;

    std::uint32_t TimeGetTime() override { return inner_->TimeGetTime(); }
    bool PollEvent(InputEvent& ev) override {
        if (game && game->GameMode != lastMode_) {
            lastMode_ = game->GameMode;
            if (lastMode_ == 0 || lastMode_ == 2) {
                ev = InputEvent{EventKind::KeyDown};
                ev.key = lastMode_ == 0 ? vk::Z : vk::F2;
                return true;
            }
        }
        return inner_->PollEvent(ev);
    }
    void WaitEvent(std::uint32_t ms) override { inner_->WaitEvent(ms); }
    // Z held as a player would hold it, so the 100 ms key poll keeps the ship firing.
    bool KeyIsDown(int key) override { return key == vk::Z || inner_->KeyIsDown(key); }
    void Present(const WindowFrame& window) override {
        auto t0 = Clock::now();
        inner_->Present(window);
        auto t1 = Clock::now();
        if (presents == 0)
            firstPresent = t1;
        else
            presentSeconds += std::chrono::duration<double>(t1 - t0).count();
        lastPresent = t1;
        if (++presents == frames_ + 1) throw Stop{};
    }
    void ShowWindow() override { inner_->ShowWindow(); }
    void SetCaption(std::string_view utf8) override { inner_->SetCaption(utf8); }
    void BeginWindowDrag() override { inner_->BeginWindowDrag(); }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return inner_->RenderText(font, utf8);
    }
    void PlaySound(std::span<const std::uint8_t> wav) override { inner_->PlaySound(wav); }
    unsigned JoyGetNumDevs() override { return inner_->JoyGetNumDevs(); }
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        return inner_->JoyGetPosEx(id, info);
    }
    std::string ExecutableDir() override { return inner_->ExecutableDir(); }
    [[noreturn]] void EndProcess() override {
        inner_->EndProcess();
        std::abort(); // the inner one never returns either; the interface cannot say so
    }

  private:
    std::unique_ptr<Toolkit> inner_;
    int frames_;
    int lastMode_ = -1;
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
