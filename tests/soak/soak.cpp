// Plays the real loops (title, play, game over) headlessly for a given number of frames with
// random input from a fixed seed, and fails if the live heap or the resident size grows after
// the first 1000 frames. Meant to run under AddressSanitizer and UndefinedBehaviorSanitizer,
// which turn any memory or arithmetic fault into a crash.
//
// Usage: soak [frames] [seed]

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/headless.h"
#include "shell/commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
// The sanitizer runtime's own count; g++ ships the runtime but not this header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
constexpr bool kSanitized = false;
#endif

namespace {

using namespace varo;

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// Bytes handed out by the allocator and not yet freed. Under AddressSanitizer freed blocks wait
// in a quarantine that the resident size includes, so its own count is the one to trust there.
std::size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Text lines with the footprint real glyphs would have, so that a cache that keeps every line it
// was ever asked for shows up as growth (the headless default would return empty bitmaps).
TextBitmap fakeText(const FontSpec& font, std::string_view utf8) {
    TextBitmap t;
    t.h = static_cast<int>(font.points * 4 / 3) + 4;
    t.w = static_cast<int>(utf8.size()) * t.h / 2;
    t.alpha.resize(static_cast<std::size_t>(t.w) * t.h);
    for (std::size_t i = 0; i < t.alpha.size(); ++i) t.alpha[i] = static_cast<std::uint8_t>(i * 37);
    return t;
}

struct Counts {
    long frames = 0;     // pictures presented
    long playFrames = 0; // of those, frames of play
    long games = 0;      // times play began
    long gameOvers = 0;
    long menuToggles = 0;
    long titleReturns = 0; // F2 pressed during play
};

// The player: random keys between frames, menu toggles run inside the pump as a click would run
// them, quiet stretches in which the ship sits still and gets hit, and F2 after a game over.
class SoakToolkit : public HeadlessToolkit {
  public:
    SoakToolkit(std::uint32_t seed) : HeadlessToolkit(fakeText), rng_(seed) {}

    Game* game = nullptr;
    Counts counts;
    long rssAfterWarmup = -1;
    std::size_t heapAfterWarmup = 0;
    std::size_t textLinesAfterWarmup = 0;
    static constexpr int kWarmupFrames = 1000;

    bool PollEvent(InputEvent& ev) override {
        Game& g = *game;
        if (g.GameMode != lastMode_) {
            if (g.GameMode == 1) ++counts.games;
            if (g.GameMode == 2) {
                ++counts.gameOvers;
                overPolls_ = static_cast<int>(pick(1, 300));
            }
            if (lastMode_ == 1 && g.GameMode == 0) ++counts.titleReturns;
            lastMode_ = g.GameMode;
        }
        if (g.GameMode == 2 && overPolls_ > 0 && --overPolls_ == 0) {
            Push(KeyDown(vk::F2));
            Push(KeyUp(vk::F2));
        }
        if (pendingMenu_) {
            MenuClick(g, *pendingMenu_);
            pendingMenu_.reset();
            ++counts.menuToggles;
        }
        return HeadlessToolkit::PollEvent(ev);
    }

    void Present(const WindowFrame& window) override {
        ++counts.frames;
        if (game->GameMode == 1) ++counts.playFrames;
        if (counts.frames == kWarmupFrames) {
            rssAfterWarmup = statusKiB("VmRSS");
            heapAfterWarmup = liveHeapBytes();
            textLinesAfterWarmup = game->form.text.lines.size();
        }
        HeadlessToolkit::Present(window); // throws at the last frame
        play();
    }

  private:
    std::mt19937 rng_;
    int lastMode_ = -1;
    int overPolls_ = 0;
    std::optional<MenuId> pendingMenu_;
    long phaseLeft_ = 0;
    bool still_ = false;

    std::uint32_t pick(std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    void press(int key, bool down) { Push(down ? KeyDown(key, chance(0.1)) : KeyUp(key)); }

    void play() {
        Game& g = *game;
        if (phaseLeft_-- <= 0) {
            // Long still stretches let the enemy shots wear the ship down to a game over.
            still_ = chance(0.6);
            phaseLeft_ = pick(30, still_ ? 3000 : 800);
            if (still_)
                for (int key : {vk::Left, vk::Right, vk::Up, vk::Down}) Push(KeyUp(key));
        }
        if (!still_) {
            static constexpr int arrows[] = {vk::Left, vk::Right, vk::Up, vk::Down};
            if (chance(0.15)) press(arrows[pick(0, 3)], chance(0.5));
        }
        if (chance(g.GameMode == 0 ? 0.05 : 0.04)) press(vk::Z, chance(0.6));
        if (g.GameMode == 1 && chance(1.0 / 20000)) {
            Push(KeyDown(vk::F2));
            Push(KeyUp(vk::F2));
        }
        if (chance(1.0 / 700)) {
            static constexpr MenuId items[] = {MenuId::mnuOpSe, MenuId::mnuOpSpeNo,
                                               MenuId::mnuUseJoy};
            pendingMenu_ = items[pick(0, 2)];
        }
        // The stick: moves and its button, read only while the menu item is checked.
        if (chance(0.05)) {
            JoyInfoEx& s = *sticks[0];
            s.dwXpos = pick(0, 2) * 32767;
            s.dwYpos = pick(0, 2) * 32767;
            s.dwButtons = chance(0.5) ? 1 : 0;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    auto seed =
        static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20240611);
    if (frames <= SoakToolkit::kWarmupFrames) {
        std::fprintf(stderr, "soak: need more than %d frames\n", SoakToolkit::kWarmupFrames);
        return 2;
    }

    auto dir = std::filesystem::temp_directory_path() / ("varo-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        SoakToolkit tk(seed);
        tk.exeDir = dir.string() + "/";
        tk.keepPicture = true; // the copy is part of what a test sees; keep it in the soak
        tk.spinMs = 1;         // the clock moves, so the key timer and the rate caption run
        tk.numDevs = 1;
        tk.sticks[0] = JoyInfoEx{sizeof(JoyInfoEx), 0, 32767, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        tk.StopAtPresent(static_cast<int>(frames));
        auto game = std::make_unique<Game>(tk);
        WindowLoop loop(*game);
        game->SettingsPath = (dir / "VARO.INI").string();
        tk.game = game.get();
        StartUp(*game);
        game->ReplaySeed =
            1; // the enemies replay the same course: the run depends on the seed only
        game->rng.Rnd(-1);
        game->WaitMs = 0;
        bool stopped = false;
        try {
            for (;;) {
                TitleScreen(*game);
                PlayGame(*game);
            }
        } catch (const HeadlessStop&) {
            stopped = true;
        } catch (const ProcessEnded&) {
            std::fprintf(stderr, "soak: the game ended the process, which no input asked for\n");
            status = 1;
        }

        long rssEnd = statusKiB("VmRSS");
        std::size_t heapEnd = liveHeapBytes();
        const Counts& c = tk.counts;
        std::printf("frames played   %ld (%ld of them in play)\n", c.frames, c.playFrames);
        std::printf("games played    %ld\n", c.games);
        std::printf("game overs      %ld\n", c.gameOvers);
        std::printf("back to title   %ld (F2 during play)\n", c.titleReturns);
        std::printf("menu toggles    %ld\n", c.menuToggles);
        std::printf("high score      %d\n", game->HiScore);
        std::printf("resident        %ld KiB after %d frames, %ld KiB at the end (peak %ld KiB)\n",
                    tk.rssAfterWarmup, SoakToolkit::kWarmupFrames, rssEnd, statusKiB("VmHWM"));
        std::printf("live heap       %zu bytes after %d frames, %zu bytes at the end\n",
                    tk.heapAfterWarmup, SoakToolkit::kWarmupFrames, heapEnd);
        std::printf("text cache      %zu lines after %d frames, %zu at the end\n",
                    tk.textLinesAfterWarmup, SoakToolkit::kWarmupFrames,
                    game->form.text.lines.size());
        std::fflush(stdout);

        // Nothing is created during play; what may still grow is allocator bookkeeping and the
        // few text lines first drawn late (a new score or caption), each a few kilobytes at most.
        constexpr long kAllowanceKiB = 2048;
        long heapGrowthKiB =
            (static_cast<long>(heapEnd) - static_cast<long>(tk.heapAfterWarmup)) / 1024;
        if (!stopped) status = 1;
        // A short run may end before the first game over; a long one that never gets there has
        // not exercised the game-over screen and says so.
        if (c.gameOvers == 0 && frames >= 50000) {
            std::fprintf(stderr, "soak: no game over was reached\n");
            status = 1;
        }
        if (heapGrowthKiB > kAllowanceKiB) {
            std::fprintf(stderr, "soak: the live heap grew by %ld KiB (allowed %ld)\n",
                         heapGrowthKiB, kAllowanceKiB);
            status = 1;
        }
        // Under AddressSanitizer the resident size also holds the quarantine of freed blocks
        // (up to 256 MiB), so there the live heap above is the measure.
        if (!kSanitized && rssEnd - tk.rssAfterWarmup > kAllowanceKiB) {
            std::fprintf(stderr, "soak: the resident size grew by %ld KiB (allowed %ld)\n",
                         rssEnd - tk.rssAfterWarmup, kAllowanceKiB);
            status = 1;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("%s\n", status == 0 ? "soak passed" : "soak FAILED");
    return status;
}
