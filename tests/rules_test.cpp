// The game's rules through its own screen loops, with nothing of the program around them: no
// start-up, no event pump, no key handlers, no settings. The loops' services are scripted, and
// the script plays as the handlers would, by writing the input flags and GameMode.

#include "chase.h"
#include "scripted_loop.h"

#include "game/game.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace varo {
namespace {

using test::ScriptedLoop;

// A fresh game as start-up leaves it, on blank sheets, replaying the fixed generator sequence.
struct Rules {
    HeadlessToolkit tk;
    Game g{tk};
    ScriptedLoop loop{g};

    Rules() {
        g.form.MapPic = Image(160, 160, kWhite);
        g.form.ChrPic = Image(256, 256, kBlack);
        g.ReplaySeed = 1;
        g.rng.Rnd(-1);
    }
};

// Every second pass is a frame.
std::function<bool()> EverySecondPass() {
    return [n = 0]() mutable { return ++n % 2 == 0; };
}

// One pass of every screen, call by call: the pump, the stick only on the title and play
// screens while its item is checked, the screen's exit test in its own place, the frame gate,
// and the rate after each frame's work.
TEST(ScreenLoops, EachPassPumpsPollsTestsTheGateAndShowsTheRate) {
    for (bool stick : {true, false}) {
        SCOPED_TRACE(stick ? "joystick item checked" : "joystick item not checked");
        const std::string J = stick ? "J" : "";
        Rules r;
        Game& g = r.g;
        SetMenuChecked(g.form, MenuId::mnuUseJoy, stick);

        // The title leaves at the exit test of the pass whose pump saw the fire button, before
        // the gate: no frame for that pass.
        r.loop.gate = EverySecondPass();
        int pumps = 0;
        r.loop.step = [&] {
            if (++pumps == 5) g.FireHeld = true;
        };
        TitleScreen(g);
        EXPECT_EQ(g.GameMode, 1);
        EXPECT_EQ(r.loop.log, "E" + J + "-E" + J + "FRE" + J + "-E" + J + "FRE" + J);
        EXPECT_EQ(r.tk.presents, 2);

        // Play tests its mode before the pump, so the frame under way when the pump set the
        // title mode still runs, and play returns at the next pass.
        r.loop.log.clear();
        r.loop.gate = nullptr;
        g.FireHeld = false;
        pumps = 0;
        r.loop.step = [&] {
            if (++pumps == 3) g.GameMode = 0;
        };
        PlayGame(g);
        EXPECT_EQ(g.GameMode, 0);
        EXPECT_EQ(r.loop.log, "E" + J + "FRE" + J + "FRE" + J + "FR");

        // The game-over screen never polls the stick, and leaves as soon as its pump set the
        // title mode.
        r.loop.log.clear();
        r.loop.gate = EverySecondPass();
        g.GameMode = 1;
        pumps = 0;
        r.loop.step = [&] {
            if (++pumps == 4) g.GameMode = 0;
        };
        GameOver(g);
        EXPECT_EQ(g.GameMode, 0);
        EXPECT_EQ(r.loop.log, "OE-EFRE-E");
    }
}

// Steers by the held flags, as the key handlers would, towards the craft's shots.
void Chase(Game& g) {
    const auto [tx, ty] = test::ChaseTarget(g);
    g.UpHeld = ty < g.PlayerY - 4;
    g.DownHeld = ty > g.PlayerY + 4;
    g.LeftHeld = tx < g.PlayerX - 4;
    g.RightHeld = tx > g.PlayerX + 4;
}

// A whole game: fire starts it from the title, the ship fires a while and flies into the enemy's
// shots until the last hit brings up the game-over screen, and F2 there (the script setting the
// title mode, as its handler does) ends the game and leads back to the title.
TEST(Rules, AGameFromTheTitleToGameOverAndBack) {
    Rules r;
    Game& g = r.g;
    g.HiScore = 50; // low enough that the game's score passes it
    SetMenuChecked(g.form, MenuId::mnuUseJoy, true);
    SetMenuChecked(g.form, MenuId::mnuOpSe, true);
    // The hits the ship has taken, from the life and the power left.
    auto taken = [](std::int32_t life, std::int32_t power) {
        return life >= 0 ? (3 - life) * 10 + 10 - power : 40 - power;
    };
    struct Seen {
        int titlePumps = 0, playFrames = 0, gameOverPumps = 0, gameEnds = 0;
        int hits = 0, scoringFrames = 0;
        std::int32_t score = 0;
        // Once the ship has stopped firing and its last shot is gone, every hit sound is a hit on
        // the ship: the sounds played and the hits taken then.
        int soundsFrom = -1, hitsFrom = 0;
        std::size_t titleAgain = 0; // where the log of the title after the game begins
    } seen;
    const int kFrameLimit = 20000; // a game that never ended fails here
    r.loop.step = [&] {
        switch (g.GameMode) {
        case 0:
            if (seen.gameOverPumps > 0) {
                seen.titleAgain = r.loop.log.size() - 1;
                r.loop.Stop();
            } else if (++seen.titlePumps == 3) {
                g.FireHeld = true;
            }
            break;
        case 1: {
            if (seen.playFrames++ == 0) {
                EXPECT_EQ(g.Score, 0) << "the reset";
                EXPECT_EQ(g.Life, 3);
                EXPECT_EQ(g.Power, 10);
            }
            // The hit rules, from one pass to the next: ten hits a life, the last life's power
            // down to 0.
            int t = taken(g.Life, g.Power);
            EXPECT_GE(t, seen.hits) << "nothing gives power back";
            if (g.Life >= 0) {
                EXPECT_GE(g.Power, 1);
                EXPECT_LE(g.Power, 10);
            } else {
                EXPECT_EQ(g.Power, 0);
            }
            seen.hits = t;
            EXPECT_GE(g.Score, seen.score) << "the score never falls";
            EXPECT_EQ(g.Score % 5, 0);
            EXPECT_EQ(g.HiScore, std::max<std::int32_t>(50, g.Score));
            seen.scoringFrames += g.Score > seen.score;
            seen.score = g.Score;
            Chase(g);
            if (seen.playFrames == 600) g.FireHeld = false;
            if (seen.playFrames > 600 && seen.soundsFrom < 0 &&
                std::none_of(g.Shots.begin(), g.Shots.end(),
                             [](const ShotRec& s) { return s.state != 0; })) {
                seen.soundsFrom = r.tk.soundsPlayed;
                seen.hitsFrom = t;
            }
            if (seen.playFrames > kFrameLimit) {
                ADD_FAILURE() << "no game over after " << kFrameLimit << " frames";
                r.loop.Stop();
            }
            break;
        }
        case 2:
            if (++seen.gameOverPumps == 3) g.GameMode = 0;
            break;
        }
    };
    r.loop.gameEnded = [&] {
        ++seen.gameEnds;
        EXPECT_EQ(g.GameMode, 2);
        EXPECT_EQ(g.Life, -1);
        EXPECT_EQ(g.Power, -1) << "the hit with no power left";
        ASSERT_GE(seen.soundsFrom, 0);
        EXPECT_EQ(r.tk.soundsPlayed - seen.soundsFrom, 40 - seen.hitsFrom)
            << "ten hits a life, each with its sound; the one that ends the game has none";
    };
    EXPECT_NO_THROW(test::RunModeCycle(g, r.loop));

    EXPECT_EQ(seen.titlePumps, 3);
    EXPECT_GT(seen.scoringFrames, 0) << "the volleys hit some craft";
    EXPECT_EQ(seen.hits, 40) << "ten hits for each of the four lives; the next ends the game";
    EXPECT_EQ(seen.gameEnds, 1);
    EXPECT_EQ(seen.gameOverPumps, 3) << "F2 ended the game-over screen";
    EXPECT_GT(seen.titleAgain, 0u) << "and play led back to the title";
    // Play polled the stick; the game-over screen did not.
    const std::string& log = r.loop.log;
    std::size_t over = log.find('O');
    ASSERT_NE(over, std::string::npos);
    EXPECT_NE(log.substr(0, over).find('J'), std::string::npos);
    EXPECT_EQ(log.substr(over, seen.titleAgain - over).find('J'), std::string::npos);
    EXPECT_EQ(g.GameMode, 1) << "the script left the last title as a new game would";
}

} // namespace
} // namespace varo
