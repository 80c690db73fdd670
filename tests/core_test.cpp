// The frame clock, the generator and the score text.

#include "harness.h"
#include "scripted_loop.h"

#include "app/clock.h"
#include "app/window_loop.h"
#include "game/game.h"
#include "game/random.h"
#include "game/score_text.h"
#include "game/screens.h"
#include "gfx/headless.h"
#include "gfx/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace varo {
namespace {

TEST(FrameClock, FrameGate) {
    struct Case {
        const char* what;
        int waitMs;
        std::uint32_t last, now;
        bool due;
    };
    // A millisecond clock counts from the machine's start, far from the 0 that LastFrameTime
    // starts at, so the first test of the run is always a frame.
    const Case cases[] = {
        {"first frame of the run", 30, 0, 5'000'000, true},
        {"1 ms early", 30, 5'000'000, 5'000'029, false},
        {"on time", 30, 5'000'000, 5'000'030, true},
        {"1 ms early, small clock", 30, 1000, 1029, false},
        {"on time, small clock", 30, 1000, 1030, true},
        {"before the wrap", 30, 0xFFFFFFF0u, 0xFFFFFFFFu, false},
        {"29 ms across the wrap", 30, 0xFFFFFFF0u, 13, false},
        {"30 ms across the wrap", 30, 0xFFFFFFF0u, 14, true},
        {"no wait, same millisecond", 0, 1000, 1000, true},
        {"no wait, from the start", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessToolkit tk;
        Game g(tk);
        WindowLoop loop(g);
        g.WaitMs = static_cast<std::int16_t>(c.waitMs);
        g.LastFrameTime = c.last;
        g.FrameCount = 7;
        tk.now = c.now;
        EXPECT_EQ(g.loop->FrameGate(), c.due);
        EXPECT_EQ(g.LastFrameTime, c.due ? c.now : c.last);
        EXPECT_EQ(g.FrameCount, c.due ? 8u : 7u);
        EXPECT_EQ(loop.pump.FrameNotDue, !c.due) << "a no lets the next pump wait";
    }
}

// Runs the pump and the frame test as a screen loop does, on the headless clock with no input,
// for three seconds, and records when the timer ticked, when frames began and when the game
// woke from a wait.
struct ClockRun {
    std::vector<std::uint32_t> ticks, frames, wakes;
};

ClockRun runClock(int waitMs) {
    struct Recorder final : WindowEvents {
        HeadlessToolkit& tk;
        ClockRun& run;
        Recorder(HeadlessToolkit& t, ClockRun& r) : tk(t), run(r) {}
        void KeyDown(int) override {}
        void KeyUp(int) override {}
        void MouseDown(Control, int) override {}
        void MenuClick(MenuId) override {}
        void Close() override {}
        void Timer() override { run.ticks.push_back(tk.now); }
        void JoystickAdded() override {}
        void JoystickRemoved() override {}
    };
    ClockRun run;
    HeadlessToolkit tk;
    Form1 form;
    PumpState state;
    Recorder events(tk, run);
    tk.now = 1'000'000; // on the timer's phase: the first tick is due at once
    state.TimerLast = tk.now - 100;
    std::uint32_t last = 0;
    while (tk.now < 1'003'000) {
        std::uint32_t before = tk.now;
        PumpEvents(state, tk, form, events, {last, waitMs});
        if (tk.now != before) run.wakes.push_back(tk.now);
        if (tk.now - last < static_cast<std::uint32_t>(waitMs)) {
            state.FrameNotDue = true;
            continue;
        }
        last = tk.now;
        run.frames.push_back(tk.now);
    }
    return run;
}

TEST(FrameClock, TheTimerTicksAtTheFramesWakeUpWhereFramesComeTwiceATick) {
    for (int waitMs : {30, 50, 16, 1}) {
        SCOPED_TRACE(waitMs);
        ClockRun run = runClock(waitMs);
        // The game woke only for frames, never for the timer alone.
        for (std::uint32_t w : run.wakes)
            EXPECT_TRUE(std::count(run.frames.begin(), run.frames.end(), w)) << w;
        // Every tick, none lost, each no later than the frame after it was due, and that
        // frame follows it in the same pass.
        ASSERT_GE(run.ticks.size(), 30u);
        for (std::size_t k = 0; k < run.ticks.size(); ++k) {
            std::uint32_t due = 1'000'000 + 100 * static_cast<std::uint32_t>(k);
            EXPECT_GE(run.ticks[k], due) << k;
            EXPECT_LE(run.ticks[k], due + static_cast<std::uint32_t>(waitMs)) << k;
            EXPECT_TRUE(std::count(run.frames.begin(), run.frames.end(), run.ticks[k])) << k;
        }
    }
}

TEST(FrameClock, TheTimerWakesTheGameWhereFramesAreFurtherApart) {
    for (int waitMs : {51, 70, 250}) {
        SCOPED_TRACE(waitMs);
        ClockRun run = runClock(waitMs);
        ASSERT_GE(run.ticks.size(), 30u);
        for (std::size_t k = 0; k < run.ticks.size(); ++k)
            EXPECT_EQ(run.ticks[k], 1'000'000 + 100 * static_cast<std::uint32_t>(k)) << k;
    }
}

TEST(FrameClock, NoWaitMakesEveryTestAFrame) {
    HeadlessToolkit tk;
    Game g(tk);
    g.WaitMs = 0;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(FrameGate(g));
    EXPECT_EQ(g.FrameCount, 5u);
}

TEST(FrameClock, ShowRate) {
    struct Case {
        const char* what;
        std::uint32_t rateTime, now, frames;
        const char* caption; // after the call
        std::uint32_t framesAfter, rateTimeAfter;
    };
    const Case cases[] = {
        {"first frame of the run", 0, 5'000'000, 1, "V ARO  fps:1", 0, 5'000'000},
        {"1000 ms is not enough", 5'000'001, 5'001'001, 7, "V ARO", 7, 5'000'001},
        {"1001 ms", 5'000'000, 5'001'001, 7, "V ARO  fps:7", 0, 5'001'001},
        {"1000 ms, small clock", 1000, 2000, 42, "V ARO", 42, 1000},
        {"1001 ms, small clock", 1000, 2001, 42, "V ARO  fps:42", 0, 2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessToolkit tk;
        Game g(tk);
        g.RateTime = c.rateTime;
        g.FrameCount = c.frames;
        tk.now = c.now;
        ShowRate(g);
        EXPECT_EQ(tk.caption, c.caption);
        EXPECT_EQ(g.FrameCount, c.framesAfter);
        EXPECT_EQ(g.RateTime, c.rateTimeAfter);
    }
}

TEST(Clock, FirstPassOfTheRunIsAFrameAndShowsTheRate) {
    test::Harness h;
    // A millisecond clock counts from long before the program started.
    h.tk.now = 5'000'000;
    test::ScriptedLoop loop(h.g(), h.loop.get());
    test::StopAfterPresent(loop, h.tk, 2);
    TitleScreen(h.g());
    EXPECT_TRUE(loop.stopped);
    EXPECT_EQ(h.tk.now, 5'000'030u) << "the first frame waited";
    EXPECT_EQ(h.tk.caption, "V ARO  fps:1");
}

TEST(Random, ReseedRepeatAndRange) {
    Random a, b;
    a.SeedFromTimeOfDay();
    b.state = 12345;
    a.Rnd(-1);
    b.Rnd(-1);
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        float r = a.Rnd();
        EXPECT_EQ(r, b.Rnd());
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
        first.push_back(r);
        EXPECT_EQ(a.Rnd(0), r); // 0 repeats the last value and does not advance
    }
    a.Rnd(-1);
    for (float r : first) EXPECT_EQ(a.Rnd(), r);
    a.Rnd(-2);
    EXPECT_NE(a.Rnd(), first[0]);
}

TEST(Random, NearRoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},  {2.5, 2},  {-0.5, 0},
                                            {-1.5, -2}, {0.49, 0}, {0.51, 1}, {-2.6, -3}};
    for (auto [v, want] : cases) EXPECT_EQ(Near(v), want) << v;
    EXPECT_EQ(Floor(-0.1), -1);
    EXPECT_EQ(Floor(4.99), 4);
}

TEST(ScoreText, FivePaddedDigitsAtLeast) {
    const std::pair<std::int32_t, const char*> cases[] = {{0, "00000"},       {5, "00005"},
                                                          {1000, "01000"},    {99999, "99999"},
                                                          {123456, "123456"}, {-5, "-00005"}};
    for (auto [v, want] : cases) EXPECT_EQ(ScoreText(v), want);
}

} // namespace
} // namespace varo
