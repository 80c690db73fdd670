// The window's key handlers and the 100 ms timer that reads the game's keys again.

#include "harness.h"

#include "game/play.h"
#include "game/screens.h"
#include "game/shots.h"
#include "input/keyboard.h"

#include <gtest/gtest.h>

using namespace varo;
using varo::test::Harness;

TEST(Keyboard, HandlersAndTheTimerSafetyNet) {
    Harness h;
    Game& g = h.g();
    const std::pair<int, bool Game::*> keys[] = {{vk::Left, &Game::LeftHeld},
                                                 {vk::Up, &Game::UpHeld},
                                                 {vk::Right, &Game::RightHeld},
                                                 {vk::Down, &Game::DownHeld},
                                                 {vk::Z, &Game::FireHeld}};
    for (auto [key, flag] : keys) {
        Form_KeyDown(g, key, 0);
        EXPECT_TRUE(g.*flag) << key;
        Form_KeyUp(g, key, 0);
        EXPECT_FALSE(g.*flag) << key;
    }
    g.FireCooldown = 1;
    Form_KeyDown(g, vk::Z, 0);
    EXPECT_EQ(g.FireCooldown, 5);
    Form_KeyDown(g, 65, 0); // any other key does nothing
    EXPECT_EQ(g.FireCooldown, 5);

    // A key released while the window had no focus stays held until the next tick clears it.
    h.tk.Push(KeyDown(vk::Left));
    h.tk.Push(KeyDown(vk::Z));
    g.loop->DoEvents();
    EXPECT_TRUE(g.LeftHeld);
    h.tk.SetSystemKey(vk::Left, false);
    g.FireCooldown = 2;
    h.tk.now = h.loop->pump.TimerLast + 99;
    g.loop->DoEvents();
    EXPECT_TRUE(g.LeftHeld);
    h.tk.now = h.loop->pump.TimerLast + 100;
    g.loop->DoEvents();
    EXPECT_FALSE(g.LeftHeld);
    EXPECT_TRUE(g.FireHeld);      // still down as the system sees it
    EXPECT_EQ(g.FireCooldown, 2); // the tick never restarts the cadence
}

TEST(Keyboard, F2ReturnsToTheTitleFromEveryScreen) {
    Harness h;
    Game& g = h.g();
    for (int mode : {0, 1}) {
        g.GameMode = static_cast<std::int16_t>(mode);
        h.tk.Push(KeyDown(vk::F2));
        g.loop->DoEvents();
        EXPECT_EQ(g.GameMode, 0);
    }
    // The game-over loop returns once F2 has set the title mode.
    ResetGame(g);
    g.GameMode = 1;
    h.tk.At(h.tk.presents + 1, KeyDown(vk::F2));
    GameOver(g);
    EXPECT_EQ(g.GameMode, 0);
}

// The fire key's own part in the volley cadence: its key-down restarts the count, its release
// stops it.
namespace {

int FlyingShots(const Game& g) {
    int n = 0;
    for (const ShotRec& s : g.Shots) n += s.state == 1;
    return n;
}

} // namespace

TEST(Volley, Cadence) {
    struct Case {
        const char* name;
        int cooldown;                // FireCooldown when the game starts fire
        bool heldWithoutKeyDown;     // fire held through a source that gives no key-downs
        std::vector<int> keyDownsAt; // frames before which Z's key-down (or a repeat) arrives
        std::vector<int> releaseAt;  // frames before which Z is released
        std::vector<int> fires;      // expected frames with a volley
    };
    const Case cases[] = {
        {"key-down then held", 0, false, {1}, {}, {1, 4, 7, 10}},
        {"auto-repeat restarts the count", 0, false, {1, 3, 8, 9}, {}, {1, 3, 6, 8, 9, 12}},
        {"held from the reset without a key-down", 0, true, {}, {}, {4, 7, 10}},
        {"a count carried over", 2, true, {}, {}, {2, 5, 8, 11}},
        {"release pauses the count", 0, false, {1}, {3}, {1}},
        {"released and pressed again", 0, false, {1, 6}, {3}, {1, 6, 9, 12}},
    };
    for (const Case& c : cases) {
        Harness h;
        Game& g = h.g();
        ResetGame(g);
        g.FireCooldown = static_cast<std::int16_t>(c.cooldown);
        g.FireHeld = c.heldWithoutKeyDown;
        std::vector<int> fired;
        for (int frame = 1; frame <= 12; ++frame) {
            for (int f : c.releaseAt)
                if (f == frame) Form_KeyUp(g, vk::Z, 0);
            for (int f : c.keyDownsAt)
                if (f == frame) Form_KeyDown(g, vk::Z, 0);
            g.Shots = {};
            VolleyRule(g);
            if (FlyingShots(g) > 0) fired.push_back(frame);
            EXPECT_TRUE(FlyingShots(g) == 0 || FlyingShots(g) == 3) << c.name;
        }
        EXPECT_EQ(fired, c.fires) << c.name;
    }
}

TEST(Volley, PlacedFromThePreviousFramesShip) {
    Harness h;
    Game& g = h.g();
    ResetGame(g);
    g.PlayerX = 100;
    g.PlayerY = 200;
    g.LeftHeld = g.UpHeld = true;
    Form_KeyDown(g, vk::Z, 0);
    PlayFrame(g);
    EXPECT_EQ(g.PlayerX, 95);
    EXPECT_EQ(g.PlayerY, 195);
    // Speed 0 in their first frame: drawn and left where they were made.
    const int at[3][2] = {{114, 200}, {97, 205}, {132, 205}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.Shots[i].state, 1) << i;
        EXPECT_EQ(g.Shots[i].x, at[i][0]) << i;
        EXPECT_EQ(g.Shots[i].y, at[i][1]) << i;
        EXPECT_EQ(g.Shots[i].n, 1) << i;
    }
    EXPECT_EQ(FlyingShots(g), 3);
}

// The key-down of Z through the pump starts a game from the title.
TEST(Title, KeyDownOfZStartsTheGame) {
    Harness h;
    Game& g = h.g();
    h.tk.At(5, KeyDown(vk::Z));
    h.tk.StopAtPresent(7);
    TitleScreen(g);
    EXPECT_EQ(g.GameMode, 1);
    EXPECT_EQ(h.tk.presents, 5);
    EXPECT_TRUE(g.FireHeld);
    EXPECT_EQ(g.FireCooldown, 5);
}

TEST(GameOver, WithoutF2TheHeadlessRunEndsWithAClearFailure) {
    // F2 never comes: the loop must keep waiting, and the headless toolkit must say so rather
    // than let the test hang.
    for (int wait : {30, 0}) {
        Harness h;
        Game& g = h.g();
        g.WaitMs = wait;
        h.tk.Push(KeyDown(vk::Z));
        EXPECT_THROW(GameOver(g), HeadlessIdle) << "WaitMs " << wait;
        EXPECT_EQ(g.GameMode, 2);
        EXPECT_EQ(h.tk.presents, 1);
    }
}
