// The window's key handlers and the 100 ms timer that reads the game's keys again.

#include "harness.h"

#include "game/play.h"
#include "game/screens.h"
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
