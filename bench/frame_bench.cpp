// Cost of one frame of play on the headless toolkit (no window, picture not copied), in a busy
// scene with every table nearly full and the flash running, and in a quiet scene with empty
// tables; then the frame rate of the whole game loop with no wait between frames. The busy frame
// stands beside two copies: a hot memcpy of the playfield's bytes, which stays in the L2 cache,
// and a cold copy of the frame's own working set (Display, MapSc and ChrPic), flushed from every
// cache before each copy, as the frame's surfaces are when a frame comes 30 ms after the last.
//
// Last, the recording's cost: the whole game paced at the usual 30 ms on the virtual clock (so
// that each frame's pump waits once, as on a real window), without and with the recorder that
// every real game runs through, and the bytes it writes per minute of that play.
//
// The title screen apart: one turn of its loop (the background scrolled, "VARO" and the blinking
// line blended over it, the window presented), and the two texts' blends alone.
//
// Usage: frame_bench [frames-per-scene] [whole-game-frames] [busy|quiet|title|whole|record]
// (the third argument runs one part alone, for a profiler)

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/draw_text.h"
#include "gfx/headless.h"
#include "gfx/sdl/ttf_text.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using namespace varo;
using Clock = std::chrono::steady_clock;

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

// A game on the headless toolkit in its own settings folder, so no real VARO.INI is touched.
struct Bench {
    std::filesystem::path dir;
    HeadlessToolkit tk{RenderTextTtf};
    std::unique_ptr<Game> game;
    std::unique_ptr<WindowLoop> loop;

    Bench() {
        dir = std::filesystem::temp_directory_path() / ("varo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        tk.exeDir = dir.string() + "/";
        tk.keepPicture = false;
        game = std::make_unique<Game>(tk);
        loop = std::make_unique<WindowLoop>(*game);
        game->SettingsPath = (dir / "VARO.INI").string();
        StartUp(*game);
        game->ReplaySeed = 1;
        game->rng.Rnd(-1);
        game->GameMode = 1;
        game->WaitMs = 0;
        ResetGame(*game);
    }
    ~Bench() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Every slot live, spread over the playfield; enemy shots kept off the ship so that no game over
// (which waits for F2) can start inside a timed frame.
void fillBusy(Game& g, int frame) {
    for (std::size_t i = 0; i < g.Shots.size(); ++i) {
        ShotRec& s = g.Shots[i];
        s = ShotRec{};
        s.state = 1;
        s.x = static_cast<std::int16_t>((i * 12 + frame) % 250);
        s.y = static_cast<std::int16_t>(40 + (i * 37 + frame * 3) % 220);
        s.n = static_cast<std::int16_t>(i % 20);
    }
    for (std::size_t i = 0; i < g.EnemyShots.size(); ++i) {
        ShotRec& s = g.EnemyShots[i];
        s = ShotRec{};
        s.state = 1;
        s.x = static_cast<std::int16_t>((i * 29 + frame) % 246);
        s.y = static_cast<std::int16_t>((i * 53 + frame * 2) % 230);
        s.dx = static_cast<std::int16_t>(static_cast<int>(i % 11) - 5);
        s.dy = 12;
        s.n = static_cast<std::int16_t>(i % 4);
    }
    auto fillCraft = [&](auto& table, int hp, int dy, int base) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            CraftRec& c = table[i];
            c = CraftRec{};
            c.state = 1;
            c.hp = static_cast<std::int16_t>(hp);
            c.x = static_cast<std::int16_t>((i * 23 + base + frame) % 224);
            c.y = static_cast<std::int16_t>(-16 + (i * 41 + base * 3) % 240);
            c.dx = static_cast<std::int16_t>(static_cast<int>(i % 5) - 2);
            c.dy = static_cast<std::int16_t>(dy);
            c.frame = static_cast<std::int16_t>(i % 2);
        }
    };
    fillCraft(g.Scouts, 1, 3, 0);
    fillCraft(g.Raiders, 3, 12, 100);
    g.FlashOn = true;
    g.FlashCount = 1;
    g.PlayerX = 112;
    g.PlayerY = 288;
    g.Life = 3;
    g.Power = 10;
}

void fillQuiet(Game& g) {
    for (ShotRec& s : g.Shots) s.state = 0;
    for (ShotRec& s : g.EnemyShots) s.state = 0;
    for (CraftRec& c : g.Scouts) c.state = 0;
    for (CraftRec& c : g.Raiders) c.state = 0;
    g.FlashOn = false;
    g.FlashCount = 0;
    g.FireHeld = false;
    g.Life = 3;
    g.Power = 10;
}

struct Figures {
    double median, p99, mean;
};

Figures summarise(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    double total = 0;
    for (double v : us) total += v;
    return {us[us.size() / 2], us[us.size() * 99 / 100], total / static_cast<double>(us.size())};
}

int spritesInBusyScene(const Game& g) {
    int n = 3; // the ship and its two pods
    for (const ShotRec& s : g.Shots) n += s.state == 1;
    for (const ShotRec& s : g.EnemyShots) n += s.state == 1;
    for (const CraftRec& c : g.Scouts) n += c.state != 0;
    for (const CraftRec& c : g.Raiders) n += c.state != 0;
    return n;
}

// Puts the bytes out of every cache level, so that the next touch reads them from memory.
void evict(const void* p, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    const auto* b = static_cast<const char*>(p);
    for (std::size_t i = 0; i < n; i += 64) _mm_clflush(b + i);
    _mm_mfence();
#else
    // Elsewhere walk a block larger than any cache instead.
    static std::vector<std::uint8_t> big(64 << 20, 1);
    volatile std::uint8_t sink = 0;
    for (std::size_t i = 0; i < big.size(); i += 64) sink = sink + big[i];
    (void)p, (void)n;
#endif
}

// The surfaces a frame of play reads and writes.
std::size_t workingSetBytes(const Form1& f) {
    return 4 * (f.Display.px.size() + f.MapSc.px.size() + f.ChrPic.px.size());
}

// The surfaces and the sprites' rows copied out of the sheet.
void evictWorkingSet(Form1& f) {
    for (const Image* s : {&f.Display, &f.MapSc, &f.ChrPic}) evict(s->px.data(), 4 * s->px.size());
    evict(f.spriteRows.Data(), f.spriteRows.Bytes());
}

template <class Fill> Figures timeFrames(Game& g, int runs, Fill fill, bool cold = false) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(runs));
    const int warmup = std::max(200, runs / 20);
    for (int i = 0; i < warmup + runs; ++i) {
        fill(i);
        if (cold) evictWorkingSet(g.form);
        auto t0 = Clock::now();
        PlayFrame(g);
        auto t1 = Clock::now();
        if (i >= warmup) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return summarise(us);
}

// The moment of every present, so that a loop's turns can be timed from inside it.
class TimedPresents : public HeadlessToolkit {
  public:
    using HeadlessToolkit::HeadlessToolkit;
    std::vector<Clock::time_point> at;
    void Present(const WindowFrame& frame) override {
        at.push_back(Clock::now());
        HeadlessToolkit::Present(frame);
    }
};

struct TitleFigures {
    Figures frame;           // one turn of the title loop
    Figures both, big, line; // the blends: both texts, "VARO", the blinking line
    int bigW = 0, bigH = 0, lineW = 0, lineH = 0;
};

TitleFigures titleFrames(int runs) {
    auto dir =
        std::filesystem::temp_directory_path() / ("varo-bench-title-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TimedPresents tk{RenderTextTtf};
    tk.exeDir = dir.string() + "/";
    tk.keepPicture = false;
    auto game = std::make_unique<Game>(tk);
    WindowLoop loop(*game);
    game->SettingsPath = (dir / "VARO.INI").string();
    StartUp(*game);
    game->WaitMs = 0;
    game->GameMode = 0;
    const int warmup = std::max(200, runs / 20);
    tk.at.reserve(static_cast<std::size_t>(warmup + runs + 1));
    tk.StopAtPresent(tk.presents + warmup + runs + 1);
    try {
        TitleScreen(*game);
    } catch (const HeadlessStop&) {
    }
    TitleFigures out;
    std::vector<double> us;
    for (std::size_t i = static_cast<std::size_t>(warmup) + 1; i < tk.at.size(); ++i)
        us.push_back(std::chrono::duration<double, std::micro>(tk.at[i] - tk.at[i - 1]).count());
    out.frame = summarise(us);

    // The texts as the title draws them, over the picture the loop left, put back before each.
    Form1& f = game->form;
    const TextBitmap& big =
        RenderCached(f.text, tk, FontSpec{"Comic Sans MS", 48, true, true}, "VARO");
    const TextBitmap& line = RenderCached(f.text, tk, FontSpec{"Modern", 15, true, false},
                                          "PUSH Z KEY TO START GAME !!");
    out.bigW = big.w, out.bigH = big.h, out.lineW = line.w, out.lineH = line.h;
    const Image background = f.Display;
    auto timeBlend = [&](bool withBig, bool withLine) {
        std::vector<double> t;
        for (int i = 0; i < warmup + runs; ++i) {
            std::copy(background.px.begin(), background.px.end(), f.Display.px.begin());
            auto t0 = Clock::now();
            if (withBig) DrawText(f.Display, 30, 30, big, Rgb(128, 0, 0));
            if (withLine) DrawText(f.Display, 10, 250, line, kBlack);
            auto t1 = Clock::now();
            if (i >= warmup)
                t.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        return summarise(t);
    };
    out.both = timeBlend(true, true);
    out.big = timeBlend(true, false);
    out.line = timeBlend(false, true);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return out;
}

// A toolkit that plays by itself: Z on the title screen, F2 on the game-over screen.
class AutoToolkit : public HeadlessToolkit {
  public:
    using HeadlessToolkit::HeadlessToolkit;
    Game* game = nullptr;
    bool PollEvent(InputEvent& ev) override {
        if (game && game->GameMode != lastMode_) {
            lastMode_ = game->GameMode;
            // Z stays held: play fires all the time, and the next title starts play at once.
            if (lastMode_ == 0) Push(KeyDown(vk::Z));
            if (lastMode_ == 2) Push(KeyDown(vk::F2)), Push(KeyUp(vk::F2));
        }
        return HeadlessToolkit::PollEvent(ev);
    }

  private:
    int lastMode_ = -1;
};

// A hot copy of the playfield's bytes (256 x 320 pixels of 4 bytes), the yardstick the busy
// frame is measured against: machines differ, their ratio much less.
Figures hotMemcpy(int runs) {
    constexpr std::size_t kBytes = 256 * 320 * 4;
    // Both blocks in one buffer, half a page apart: where the heap puts two blocks decides how
    // fast some processors copy between them (a distance just over a multiple of 4 KiB is slow).
    std::vector<std::uint8_t> buffer(2 * kBytes + 8192, 1);
    auto* a = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(buffer.data()) + 4095) & ~std::uintptr_t{4095});
    std::uint8_t* b = a + kBytes + 2048;
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < 200 + runs; ++i) {
        auto t0 = Clock::now();
        std::memcpy(i & 1 ? a : b, i & 1 ? b : a, kBytes);
        asm volatile("" ::: "memory");
        auto t1 = Clock::now();
        if (i >= 200) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return summarise(us);
}

// A copy of as many bytes as the frame's working set, from memory: both blocks are flushed
// from the caches before each copy.
Figures coldCopy(std::size_t bytes, int runs) {
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 2);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < 20 + runs; ++i) {
        evict(from.data(), bytes);
        evict(to.data(), bytes);
        auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" ::: "memory");
        auto t1 = Clock::now();
        if (i >= 20) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return summarise(us);
}

struct WholeGame {
    double fps;
    int presents;
    double seconds;
    int games = 0;         // games that ended
    double endSeconds = 0; // spent where they ended: the settings and the recording saved
};

// Times what the loops' GameEnded does, passing it on to the real services.
struct TimedEnds final : LoopServices {
    explicit TimedEnds(Game& game) : g(game), inner(game.loop) { g.loop = this; }
    ~TimedEnds() { g.loop = inner; }
    Game& g;
    LoopServices* inner;
    double seconds = 0;
    int count = 0;
    void DoEvents() override { inner->DoEvents(); }
    void PollJoystick() override { inner->PollJoystick(); }
    bool FrameGate() override { return inner->FrameGate(); }
    void ShowRate() override { inner->ShowRate(); }
    void GameStarts() override { inner->GameStarts(); }
    void GameEnded() override {
        auto t0 = Clock::now();
        inner->GameEnded();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++count;
    }
};

// The game playing itself for that many presents: with no wait and the clock moving 1 ms a poll,
// or, with `waitMs`, paced by the virtual clock; through the recorder when `record` is set, its
// games kept in a folder of the run's own. `bytes` receives what the recorder wrote.
WholeGame wholeGame(int frames, int waitMs = 0, bool record = false,
                    std::uint64_t* bytes = nullptr) {
    auto dir =
        std::filesystem::temp_directory_path() / ("varo-bench-whole-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AutoToolkit tk{RenderTextTtf};
    tk.exeDir = dir.string() + "/";
    tk.keepPicture = false;
    tk.spinMs =
        waitMs ? 0 : 1; // the clock moves, so the timer and the caption run as in a real run
    ReplayRecorder recorder(tk);
    auto game = std::make_unique<Game>(record ? static_cast<Toolkit&>(recorder) : tk);
    WindowLoop loop(*game);
    game->SettingsPath = (dir / "VARO.INI").string();
    StartUp(*game);
    std::optional<Recording> recording;
    if (record) recording.emplace(*game, recorder, (dir / "replays").string());
    loop.recording = recording ? &*recording : nullptr;
    game->WaitMs = static_cast<std::int16_t>(waitMs);
    tk.game = game.get();
    tk.StopAtPresent(tk.presents + frames);
    // The game-over screen's end of a game, timed apart: once a game, not once a frame.
    TimedEnds ends(*game);
    auto t0 = Clock::now();
    try {
        for (;;) {
            TitleScreen(*game);
            game->loop->GameStarts();
            PlayGame(*game);
            auto e0 = Clock::now();
            loop.GameEnded();
            ends.seconds += std::chrono::duration<double>(Clock::now() - e0).count();
        }
    } catch (const HeadlessStop&) {
    }
    auto t1 = Clock::now();
    const double endSeconds = ends.seconds;
    const int games = ends.count;
    if (bytes) *bytes = recorder.totalBytes();
    double s = std::chrono::duration<double>(t1 - t0).count();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return {frames / s, frames, s, games, endSeconds};
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 20000;
    int whole = argc > 2 ? std::atoi(argv[2]) : 200000;
    std::string only = argc > 3 ? argv[3] : "";
    if (runs < 100 || whole < 100 ||
        (only != "" && only != "busy" && only != "quiet" && only != "title" && only != "whole" &&
         only != "record")) {
        std::fprintf(stderr,
                     "usage: frame_bench [frames-per-scene >= 100] [whole-game-frames >= 100] "
                     "[busy|quiet|title|whole|record]\n");
        return 2;
    }
    auto part = [&](const char* name) { return only.empty() || only == name; };

    std::printf("machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                cpuModel().c_str());
    std::printf("toolkit: headless, picture not kept; %d timed frames per scene\n\n", runs);

    Figures busy{}, busyCold{}, quiet{}, copyBefore{}, copyAfter{}, cold{};
    int sprites = 0;
    std::size_t workingSet = 0;
    if (part("busy")) {
        copyBefore = hotMemcpy(runs);
        Bench b;
        Game& g = *b.game;
        fillBusy(g, 0);
        sprites = spritesInBusyScene(g);
        workingSet = workingSetBytes(g.form);
        busy = timeFrames(g, runs, [&](int i) { fillBusy(g, i); });
        copyAfter = hotMemcpy(runs);
        const int coldRuns = std::max(100, runs / 10);
        cold = coldCopy(workingSet, coldRuns);
        busyCold = timeFrames(
            g, coldRuns, [&](int i) { fillBusy(g, i); }, true);
    }
    if (part("quiet")) {
        Bench b;
        Game& g = *b.game;
        quiet = timeFrames(g, runs, [&](int) { fillQuiet(g); });
    }
    TitleFigures title{};
    if (part("title")) title = titleFrames(runs);
    WholeGame w{};
    if (part("whole")) w = wholeGame(whole);
    // Alternate runs without and with the recorder, and keep the fastest of each.
    WholeGame plain{}, recorded{};
    std::uint64_t recordedBytes = 0;
    if (part("record"))
        for (int i = 0; i < 3; ++i) {
            WholeGame a = wholeGame(whole, 30);
            std::uint64_t n = 0;
            WholeGame b = wholeGame(whole, 30, true, &n);
            if (a.fps > plain.fps) plain = a;
            if (b.fps > recorded.fps) recorded = b;
            recordedBytes = n;
        }

    if (part("busy") || part("quiet"))
        std::printf("%-44s %10s %10s %10s\n", "PlayFrame", "median us", "p99 us", "mean us");
    if (part("busy"))
        std::printf("%-44s %10.2f %10.2f %10.2f\n",
                    ("busy (" + std::to_string(sprites) + " sprites, flash on)").c_str(),
                    busy.median, busy.p99, busy.mean);
    if (part("busy")) {
        // The copy before and after the frames: the lower median, as the machine allows it.
        const Figures& copy = copyBefore.median <= copyAfter.median ? copyBefore : copyAfter;
        std::printf("%-44s %10.2f %10.2f %10.2f\n", "memcpy of 327,680 bytes, hot", copy.median,
                    copy.p99, copy.mean);
        std::printf("%-44s %10.2f %10.2f %10.2f\n", "busy, its surfaces flushed first",
                    busyCold.median, busyCold.p99, busyCold.mean);
        std::printf(
            "%-44s %10.2f %10.2f %10.2f\n",
            ("cold copy of the working set, " + std::to_string(workingSet) + " bytes").c_str(),
            cold.median, cold.p99, cold.mean);
        std::printf("busy frame / memcpy, medians: %.2f (copy before %.2f us, after %.2f us)\n",
                    busy.median / copy.median, copyBefore.median, copyAfter.median);
        std::printf("busy frame / cold copy of its working set, medians: %.2f (flushed frame: "
                    "%.2f)\n",
                    busy.median / cold.median, busyCold.median / cold.median);
    }
    if (part("quiet"))
        std::printf("%-44s %10.2f %10.2f %10.2f\n", "quiet (empty tables)", quiet.median, quiet.p99,
                    quiet.mean);
    if (part("title")) {
        std::printf("\n%-44s %10s %10s %10s\n", "title screen", "median us", "p99 us", "mean us");
        auto row = [](const std::string& what, const Figures& f) {
            std::printf("%-44s %10.2f %10.2f %10.2f\n", what.c_str(), f.median, f.p99, f.mean);
        };
        row("one turn of its loop, presented", title.frame);
        row("both texts blended", title.both);
        row("\"VARO\", " + std::to_string(title.bigW) + " x " + std::to_string(title.bigH),
            title.big);
        row("the blinking line, " + std::to_string(title.lineW) + " x " +
                std::to_string(title.lineH),
            title.line);
    }
    if (part("whole"))
        std::printf("\nwhole game, WaitMs 0, headless: %d frames in %.2f s = %.0f frames/s\n",
                    w.presents, w.seconds, w.fps);
    if (part("record")) {
        // The ends of games apart: there the settings and the recording are saved, once a game.
        const double plainUs = 1e6 * (plain.seconds - plain.endSeconds) / plain.presents;
        const double recordedUs =
            1e6 * (recorded.seconds - recorded.endSeconds) / recorded.presents;
        const double minutes = whole * 0.030 / 60;
        std::printf("\nwhole game paced at 30 ms (virtual clock), fastest of 3, the ends of games "
                    "apart: %.2f us a frame without the recorder, %.2f us with it: %+.2f us a "
                    "frame (%+.1f%%)\n",
                    plainUs, recordedUs, recordedUs - plainUs,
                    100 * (recordedUs - plainUs) / plainUs);
        std::printf("the end of a game (settings and recording saved): %.2f ms without the "
                    "recorder, %.2f ms with it (%d and %d games)\n",
                    1e3 * plain.endSeconds / std::max(1, plain.games),
                    1e3 * recorded.endSeconds / std::max(1, recorded.games), plain.games,
                    recorded.games);
        std::printf("recorded: %llu bytes for %d frames, %.1f bytes a frame, %.1f KB a minute of "
                    "play at 30 ms\n",
                    static_cast<unsigned long long>(recordedBytes), whole,
                    static_cast<double>(recordedBytes) / whole,
                    static_cast<double>(recordedBytes) / minutes / 1000);
    }
    return 0;
}
