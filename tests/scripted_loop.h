#pragma once

// The screen loops' services as a test scripts them. Each call goes into a log, the test's own
// step runs at the start of every pump, where the window's handlers would run, and a test ends
// a loop the way the game does: by setting GameMode there. Given the real services, it passes
// every call on to them until the test stops it.

#include "game/game.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/headless.h"

#include <functional>
#include <string>

namespace varo::test {

struct ScriptedLoop final : LoopServices {
    // Serves g's loops while it lives; `real` is what the loops had before, or nothing.
    explicit ScriptedLoop(Game& game, LoopServices* real = nullptr) : g(game), inner(real) {
        g.loop = this;
    }
    ~ScriptedLoop() {
        if (g.loop == this) g.loop = inner;
    }
    ScriptedLoop(const ScriptedLoop&) = delete;
    ScriptedLoop& operator=(const ScriptedLoop&) = delete;

    Game& g;
    LoopServices* inner;
    std::function<void()> step; // runs at the start of every pump
    // Whether a pass is a frame, where there are no real services: by default every pass.
    std::function<bool()> gate;
    std::function<void()> gameEnded; // runs when the game-over screen is up
    // One letter a call: E pump, J stick, F frame, - no frame, R rate, S the start of a game,
    // O the end of a game.
    std::string log;
    int frames = 0;
    bool stopped = false;
    std::int16_t modeAtStop = -1; // GameMode as the game had it when the script stopped

    // Leaves the loop that runs as the game's own modes would, and ends RunModeCycle: the title
    // as a game starting, play and the game-over screen as a return to the title. No frame
    // follows, and nothing goes on to the real services after it.
    void Stop() {
        stopped = true;
        modeAtStop = g.GameMode;
        g.GameMode = g.GameMode == 0 ? 1 : 0;
    }

    void DoEvents() override {
        log += 'E';
        if (step && !stopped) step();
        if (inner && !stopped) inner->DoEvents();
    }
    void PollJoystick() override {
        log += 'J';
        if (inner && !stopped) inner->PollJoystick();
    }
    bool FrameGate() override {
        bool due = !stopped && (inner ? inner->FrameGate() : !gate || gate());
        log += due ? 'F' : '-';
        frames += due;
        return due;
    }
    void ShowRate() override {
        log += 'R';
        if (inner && !stopped) inner->ShowRate();
    }
    void GameStarts() override {
        log += 'S';
        if (inner && !stopped) inner->GameStarts();
    }
    void GameEnded() override {
        log += 'O';
        if (gameEnded && !stopped) gameEnded();
        if (inner && !stopped) inner->GameEnded();
    }
};

// Stops the loops at the first pump after the toolkit presented that many pictures in all.
inline void StopAfterPresent(ScriptedLoop& loop, const HeadlessToolkit& tk, int presents) {
    loop.step = [&loop, &tk, presents] {
        if (tk.presents >= presents) loop.Stop();
    };
}

// Main's cycle of the title screen and a game, until the script stops it.
inline void RunModeCycle(Game& g, const ScriptedLoop& loop) {
    while (!loop.stopped) {
        TitleScreen(g);
        if (loop.stopped) break;
        PlayGame(g);
    }
}

} // namespace varo::test
