// The joystick: detection, the rest position, polling, a stick plugged in while the game runs,
// and the stick through the screen loops.

#include "harness.h"
#include "scripted_loop.h"

#include "game/play.h"
#include "game/screens.h"
#include "input/joystick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace varo;
using varo::test::Harness;

TEST(Joystick, DetectionRestPositionAndPolling) {
    auto stick = [](std::uint32_t x, std::uint32_t y, std::uint32_t buttons) {
        JoyInfoEx j{};
        j.dwXpos = x;
        j.dwYpos = y;
        j.dwButtons = buttons;
        return j;
    };
    struct Case {
        const char* what;
        unsigned devs;
        bool stick0, stick1;
        bool enabled;
        unsigned id;
    };
    const Case cases[] = {{"no driver", 0, true, true, false, 0},
                          {"first answers", 16, true, true, true, 0},
                          {"second answers", 16, false, true, true, 1},
                          {"none answers", 16, false, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.tk.numDevs = c.devs;
        if (c.stick0) h.tk.sticks[0] = stick(100, 200, 0);
        if (c.stick1) h.tk.sticks[1] = stick(300, 400, 0);
        FindMenuItem(h.g().form.menu, MenuId::mnuUseJoy)->enabled = true; // as at a fresh start
        InitJoystick(h.g());
        EXPECT_EQ(FindMenuItem(h.g().form.menu, MenuId::mnuUseJoy)->enabled, c.enabled);
        if (c.enabled) {
            EXPECT_EQ(h.g().JoyId, c.id);
        }
    }

    Harness h;
    Game& g = h.g();
    h.tk.numDevs = 16;
    h.tk.sticks[0] = stick(32767, 32767, 0);
    InitJoystick(g);
    ReadJoyCenter(g);
    EXPECT_EQ(g.JoyCenterX, 32767);
    struct Poll {
        std::uint32_t x, y, buttons;
        bool up, down, left, right, fire;
    };
    const Poll polls[] = {{32767, 32767, 0, false, false, false, false, false},
                          {32768, 32767, 1, false, false, false, true, true},
                          {0, 65535, 2, false, true, true, false, false},
                          {40000, 100, 3, true, false, false, true, true}};
    for (const Poll& p : polls) {
        h.tk.sticks[0] = stick(p.x, p.y, p.buttons);
        PollJoystick(g);
        EXPECT_EQ(g.UpHeld, p.up);
        EXPECT_EQ(g.DownHeld, p.down);
        EXPECT_EQ(g.LeftHeld, p.left);
        EXPECT_EQ(g.RightHeld, p.right);
        EXPECT_EQ(g.FireHeld, p.fire);
    }
    // Unplugged while in use: no input at all, rather than a drift to the top left.
    h.tk.sticks[0].reset();
    PollJoystick(g);
    EXPECT_FALSE(g.UpHeld || g.DownHeld || g.LeftHeld || g.RightHeld || g.FireHeld);
}

namespace {

// A stick that follows a script frame by frame, and the ship as every picture showed it.
struct StickToolkit : HeadlessToolkit {
    using HeadlessToolkit::HeadlessToolkit;
    std::vector<JoyInfoEx> frames; // the stick during frame k + 1 from the second frame on
    const Game* game = nullptr;
    std::vector<std::pair<int, int>> ship;
    void Present(const WindowFrame& frame) override {
        if (game) ship.push_back({game->PlayerX, game->PlayerY});
        if (!frames.empty())
            sticks[0] = frames[std::min<std::size_t>(presents + 1, frames.size() - 1)];
        HeadlessToolkit::Present(frame);
    }
};

JoyInfoEx stickAt(std::uint32_t x, std::uint32_t y, std::uint32_t buttons) {
    JoyInfoEx j{};
    j.dwXpos = x;
    j.dwYpos = y;
    j.dwButtons = buttons;
    return j;
}

constexpr std::uint32_t kRest = 32767;

// A harness whose stick was found at start-up, resting, with joystick use on or off.
struct StickHarness : varo::test::HarnessOf<StickToolkit> {
    explicit StickHarness(bool use) {
        tk.numDevs = 16;
        tk.sticks[0] = stickAt(kRest, kRest, 0);
        FindMenuItem(g().form.menu, MenuId::mnuUseJoy)->enabled = true;
        InitJoystick(g());
        ReadJoyCenter(g());
        SetMenuChecked(g().form, MenuId::mnuUseJoy, use);
        tk.game = game.get();
    }
};

int flyingShots(const Game& g) {
    int n = 0;
    for (const ShotRec& s : g.Shots) n += s.state == 1;
    return n;
}

} // namespace

// The title and play loops poll the stick on every pass while the menu item is checked, and
// never while it is not.
TEST(Joystick, StartsSteersAndFiresThroughTheScreenLoops) {
    for (bool use : {true, false}) {
        SCOPED_TRACE(use ? "joystick on" : "joystick off");
        {
            // Button 1 goes down during the third title frame.
            StickHarness h(use);
            h.tk.frames = {stickAt(kRest, kRest, 0), stickAt(kRest, kRest, 0),
                           stickAt(kRest, kRest, 0), stickAt(kRest, kRest, 1)};
            varo::test::ScriptedLoop loop(h.g(), h.loop.get());
            varo::test::StopAfterPresent(loop, h.tk, 10);
            TitleScreen(h.g());
            bool started = !loop.stopped;
            EXPECT_EQ(started, use);
            EXPECT_EQ(started ? h.g().GameMode : loop.modeAtStop, use ? 1 : 0);
            EXPECT_EQ(h.tk.presents, use ? 3 : 10);
        }
        struct Phase {
            int frames;
            JoyInfoEx stick;
            int dx, dy; // the ship's step each frame while the stick is used
        };
        const Phase phases[] = {
            {7, stickAt(0, 0, 1), -5, -5},            // up and left, fire held: volleys at 4 and 7
            {4, stickAt(65535, kRest, 0), 5, 0},      // right
            {4, stickAt(kRest, 65535, 0), 0, 5},      // down
            {3, stickAt(kRest - 1, kRest, 2), -5, 0}, // one unit left of rest; button 2 is no fire
        };
        StickHarness h(use);
        int total = 0;
        for (const Phase& p : phases)
            for (int k = 0; k < p.frames; ++k, ++total) h.tk.frames.push_back(p.stick);
        h.tk.sticks[0] = h.tk.frames[0];
        varo::test::ScriptedLoop loop(h.g(), h.loop.get());
        varo::test::StopAfterPresent(loop, h.tk, total);
        h.g().GameMode = 1;
        PlayGame(h.g());
        EXPECT_TRUE(loop.stopped);
        ASSERT_EQ(h.tk.ship.size(), static_cast<std::size_t>(total));
        std::pair<int, int> at{112, 288};
        int frame = 0;
        for (const Phase& p : phases)
            for (int k = 0; k < p.frames; ++k, ++frame) {
                if (use) at = {at.first + p.dx, std::min(at.second + p.dy, 288)};
                EXPECT_EQ(h.tk.ship[frame], at) << "frame " << frame + 1;
            }
        EXPECT_EQ(flyingShots(h.g()), use ? 6 : 0);
    }
}

TEST(Joystick, PluggedInAfterStartUp) {
    Harness h;
    Game& g = h.g();
    ASSERT_FALSE(FindMenuItem(g.form.menu, MenuId::mnuUseJoy)->enabled);
    h.tk.numDevs = 16;
    JoyInfoEx j{};
    j.dwXpos = 1000;
    j.dwYpos = 2000;
    h.tk.sticks[1] = j;
    h.tk.Push(InputEvent{EventKind::JoyAdded});
    g.loop->DoEvents();
    EXPECT_TRUE(FindMenuItem(g.form.menu, MenuId::mnuUseJoy)->enabled);
    EXPECT_EQ(g.JoyId, 1u);
    EXPECT_EQ(g.JoyCenterX, 1000);
    EXPECT_EQ(g.JoyCenterY, 2000);

    // A second stick plugged in while the first is in use changes nothing...
    JoyInfoEx other{};
    other.dwXpos = other.dwYpos = 5;
    h.tk.sticks[0] = other;
    h.tk.Push(InputEvent{EventKind::JoyAdded});
    g.loop->DoEvents();
    EXPECT_EQ(g.JoyId, 1u);
    EXPECT_EQ(g.JoyCenterX, 1000);
    // ...but once the stick in use is unplugged, the next one is detected afresh.
    h.tk.sticks[1].reset();
    h.tk.Push(InputEvent{EventKind::JoyRemoved});
    h.tk.Push(InputEvent{EventKind::JoyAdded});
    g.loop->DoEvents();
    EXPECT_EQ(g.JoyId, 0u);
    EXPECT_EQ(g.JoyCenterX, 5);
}
