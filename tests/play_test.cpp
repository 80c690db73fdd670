// The volley rule, the flight of shots and the ship, frame by frame on the real routines.

#include "game/play.h"
#include "game/ship.h"
#include "game/shots.h"
#include "game_harness.h"
#include "gfx/sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varo {
namespace {

using Harness = test::GameHarness;

// Counts the player's table alone; enemy shots are left out. A slot is in flight when its state is
// exactly 1, and the comparison adds 0 or 1 to the count.
int FlyingShots(const Game& g) {
    int n = 0;
    for (const ShotRec& s : g.Shots) n += s.state == 1;
    return n;
}

// --- Player shots and enemy shots ----------------------------------------------------------

TEST(Shots, PlayerShotAcceleratesToFifty) {
    Harness h;
    Game& g = h.g();
    // Far below the playfield, so that no release gets in the way of a long flight.
    const int start = 30000;
    // Expected values after a number of frames: risen is how far y has dropped from the start,
    // speed is the value left in the shot's n.
    struct Case {
        int frames;
        int risen;
        int speed;
    };
    // Each frame moves the shot by its present speed and then raises the speed, so the first frame
    // moves it by 0. Fifty frames give 0+1+...+49 = 1225; from there the speed stays at 50, so 60
    // frames give 1225 + 10*50 = 1725.
    const Case cases[] = {
        {1, 0, 1},      {2, 1, 2},      {3, 3, 3},      {10, 45, 10},
        {50, 1225, 50}, {51, 1275, 50}, {52, 1325, 50}, {60, 1725, 50},
    };
    for (const Case& c : cases) {
        // The table is emptied so that every case flies from rest; a shot left from the case
        // before would start with its old speed.
        g.Shots = {};
        g.Shots[0] = ShotRec{100, static_cast<std::int16_t>(start), 0, 0, 0, 1};
        for (int k = 0; k < c.frames; ++k) MoveShots(g);
        EXPECT_EQ(start - g.Shots[0].y, c.risen) << "after " << c.frames << " frames";
        EXPECT_EQ(g.Shots[0].n, c.speed) << "after " << c.frames << " frames";
        EXPECT_EQ(g.Shots[0].x, 100);
        EXPECT_EQ(g.Shots[0].state, 1);
    }
}

// The bound is tested on the position after the move, and the bound itself is still inside. A
// player shot at 0 with speed 10 lands on -10 and flies on; with speed 11 it lands on -11 and its
// slot is freed.
TEST(Shots, ReleasedOnlyPastTheirEdge) {
    Harness h;
    Game& g = h.g();
    struct Case {
        int y, step;
        bool flying;
    };
    // Player shots: released when above -10 after the move.
    for (Case c :
         {Case{-10, 0, true}, Case{-11, 0, false}, Case{0, 10, true}, Case{0, 11, false}}) {
        g.Shots = {};
        g.Shots[3] =
            ShotRec{50, static_cast<std::int16_t>(c.y), 0, 0, static_cast<std::int16_t>(c.step), 1};
        MoveShots(g);
        EXPECT_EQ(g.Shots[3].state == 1, c.flying)
            << "player shot at " << c.y << " speed " << c.step;
        // The move is written back even when it frees the slot, so y holds the new position in
        // both outcomes. The speed used is the one from before this frame's increase.
        EXPECT_EQ(g.Shots[3].y, c.y - c.step);
    }
    // Enemy shots: released when below 320 after the move.
    for (Case c :
         {Case{310, 10, true}, Case{310, 11, false}, Case{320, 0, true}, Case{321, 0, false}}) {
        g.EnemyShots = {};
        // The same numbers as above sit in another field here: an enemy shot falls by its dy, the
        // fourth value, while a player shot rises by n, the fifth.
        g.EnemyShots[7] =
            ShotRec{50, static_cast<std::int16_t>(c.y), 0, static_cast<std::int16_t>(c.step), 0, 1};
        MoveShots(g);
        EXPECT_EQ(g.EnemyShots[7].state == 1, c.flying)
            << "enemy shot at " << c.y << " step " << c.step;
        EXPECT_EQ(g.EnemyShots[7].y, c.y + c.step);
    }
}

TEST(Shots, EnemyShotDriftsAndCyclesFourFrames) {
    Harness h;
    Game& g = h.g();
    // Drifting off the left edge does not release it.
    g.EnemyShots[0] = ShotRec{3, -100, -5, 12, 0, 1};
    // The frame number advances before it is checked, so a shot that starts at 0 shows 1 after the
    // first move and wraps from 3 back to 0 on the fourth.
    const int frames[] = {1, 2, 3, 0, 1, 2};
    for (int k = 0; k < 6; ++k) {
        MoveShots(g);
        EXPECT_EQ(g.EnemyShots[0].n, frames[k]);
        EXPECT_EQ(g.EnemyShots[0].x, 3 - 5 * (k + 1));
        // After six moves y is only -28, far from the lower edge, while x has gone from 3 to -27.
        // The state check below therefore tests the left edge alone.
        EXPECT_EQ(g.EnemyShots[0].y, -100 + 12 * (k + 1));
        EXPECT_EQ(g.EnemyShots[0].state, 1);
    }
}

TEST(Shots, EnemyShotLeavesTheCraftsBottomWithItsOwnDrawsInRange) {
    Harness h;
    Game& g = h.g();
    // The generator is not reset between passes, so the 200 passes check the ranges on successive
    // pairs of draws.
    for (int k = 0; k < 200; ++k) {
        g.EnemyShots = {};
        // With slot 0 taken, the new shot has to land in slot 1, where it is looked for below.
        g.EnemyShots[0].state = 1;
        // A copy of the generator yields the same two values the call is about to draw, without
        // advancing the game's own. The draw count then proves that exactly two were used, so that
        // later random events keep their order.
        Random next = g.rng;
        float r1 = next.Rnd(), r2 = next.Rnd();
        auto before = g.rng.draws;
        FireEnemyShot(g, CraftRec{40, 60, 3, 4, 1, 0, 1});
        ASSERT_EQ(g.rng.draws - before, 2u);
        const ShotRec& s = g.EnemyShots[1];
        ASSERT_EQ(s.state, 1);
        // The shot starts 16 right of and 32 below the craft's corner: 40+16 = 56 and 60+32 = 92.
        EXPECT_EQ(s.x, 56);
        EXPECT_EQ(s.y, 92);
        EXPECT_EQ(s.n, 0);
        // dx comes from the first value, dy from the second.
        EXPECT_EQ(s.dx, Near(10.0 * r1 - 5));
        EXPECT_EQ(s.dy, Near(10.0 * r2 + 10));
        EXPECT_GE(s.dx, -5);
        EXPECT_LE(s.dx, 5);
        EXPECT_GE(s.dy, 10);
        EXPECT_LE(s.dy, 20);
    }
}

// --- The volley rule ------------------------------------------------------------------------

// Which of the first frames fire a volley, given what reaches the keyboard handler before each.
TEST(Volley, TakesTheLowestFreeSlotsOrNone) {
    struct Case {
        std::vector<int> busy;
        std::vector<int> centreLeftRight; // slots that get the three shots, -1 none
    };
    // All 21 slots busy: no shot is added and the count must stay at 21.
    std::vector<int> all;
    for (int i = 0; i < 21; ++i) all.push_back(i);
    // Slots 4 and 17 are the free ones, so the centre and left shots get them and the right one is
    // dropped.
    std::vector<int> allButTwo;
    for (int i = 0; i < 21; ++i)
        if (i != 4 && i != 17) allButTwo.push_back(i);
    const Case cases[] = {
        {{}, {0, 1, 2}},
        {{0, 2, 3, 5}, {1, 4, 6}},
        {allButTwo, {4, 17, -1}},
        {all, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        Harness h;
        Game& g = h.g();
        ResetGame(g);
        g.PlayerX = 50;
        g.PlayerY = 100;
        // Values that a fresh shot would not have, so an overwritten busy slot shows in x or n.
        const ShotRec marker{-7, -7, 1, 2, 33, 1};
        for (int i : c.busy) g.Shots[i] = marker;
        g.FireHeld = true;
        g.FireCooldown = 5;
        VolleyRule(g);
        // The cooldown ends at 1 in every case, even when no slot was free and nothing was fired.
        EXPECT_EQ(g.FireCooldown, 1);
        // Offsets from the ship at 50,100: centre +14,0, left -3,+5, right +32,+5.
        const int at[3][2] = {{64, 100}, {47, 105}, {82, 105}};
        for (int k = 0; k < 3; ++k) {
            int slot = c.centreLeftRight[k];
            if (slot < 0) continue;
            EXPECT_EQ(g.Shots[slot].state, 1);
            EXPECT_EQ(g.Shots[slot].n, 0);
            EXPECT_EQ(g.Shots[slot].x, at[k][0]) << "slot " << slot;
            EXPECT_EQ(g.Shots[slot].y, at[k][1]) << "slot " << slot;
        }
        for (int i : c.busy) {
            EXPECT_EQ(g.Shots[i].x, -7) << "busy slot " << i << " was overwritten";
            EXPECT_EQ(g.Shots[i].n, 33) << "busy slot " << i << " was overwritten";
        }
        // Busy slots plus the shots that found a place, for example 19 + 2 = 21. This also catches
        // a stray shot in a slot the case does not list.
        int expected = static_cast<int>(c.busy.size());
        for (int s : c.centreLeftRight) expected += s >= 0;
        EXPECT_EQ(FlyingShots(g), expected);
    }
}

// --- A game's start and end ----------------------------------------------------------------

TEST(Game, ResetClearsTheTablesButNotTheFlashFrameOrKeys) {
    Harness h;
    Game& g = h.g();
    // Everything is set to values a reset must either replace or keep, so a field it skips cannot
    // pass by already holding the right value.
    g.Score = 120;
    g.HiScore = 4321;
    g.Life = -1;
    g.Power = 0;
    g.FireCooldown = 2;
    g.form.LabelPOWER.caption = g.form.LabelLIFE.caption = g.form.LabelSCORE.caption = "x";
    g.Shots[4].state = 1;
    g.EnemyShots[4].state = 1;
    for (auto* t : {&g.Scouts, &g.Raiders}) (*t)[4].state = 2;
    g.FlashOn = true;
    g.FlashCount = 2;
    g.PlayerFrame = 1;
    g.LeftHeld = true;
    g.FireHeld = true;
    g.rng.Rnd();
    g.rng.Rnd();
    // A negative argument reseeds the generator, which gives the state to compare with. The two
    // draws above move the game's generator away from it first.
    Random fresh;
    fresh.Rnd(-1);

    ResetGame(g);
    EXPECT_EQ(g.Score, 0);
    EXPECT_EQ(g.Life, 3);
    EXPECT_EQ(g.Power, 10);
    EXPECT_EQ(g.FireCooldown, 0);
    EXPECT_EQ(g.form.LabelPOWER.caption, "10");
    EXPECT_EQ(g.form.LabelLIFE.caption, "3");
    EXPECT_EQ(g.form.LabelSCORE.caption, "00000");
    EXPECT_EQ(g.form.LabelHISCORE.caption, "04321");
    EXPECT_EQ(g.rng.state, fresh.state) << "every game restarts the generator from the seed";
    EXPECT_EQ(FlyingShots(g), 0);
    EXPECT_EQ(g.EnemyShots[4].state, 0);
    for (auto* t : {&g.Scouts, &g.Raiders}) EXPECT_EQ((*t)[4].state, 0);
    // The reset's own ship move and step of the background.
    EXPECT_EQ(g.PlayerX, 107);
    EXPECT_EQ(g.PlayerY, 288);
    EXPECT_EQ(g.PlayerFrame, 0);
    EXPECT_TRUE(g.FlashOn);
    // The flash is left running, and the reset's one step carries its count from 2 to 3.
    EXPECT_EQ(g.FlashCount, 3);
    EXPECT_TRUE(g.LeftHeld);
    EXPECT_TRUE(g.FireHeld);
    EXPECT_EQ(g.ScrollY, 15);
}

TEST(Game, F2EndsPlayAfterTheFrameUnderWay) {
    Harness h;
    Game& g = h.g();
    g.WaitMs = 0; // every pass is a frame
    g.GameMode = 1;
    h.F2At(4);
    // A bound on the run should F2 fail to end it; the count of 5 below tells the two endings
    // apart.
    h.tk.StopAtPresent(50);
    PlayGame(g);
    EXPECT_EQ(g.GameMode, 0);
    EXPECT_EQ(h.tk.presents, 5);
}

// --- The ship -------------------------------------------------------------------------------

TEST(Ship, MovesByFiveAndStaysInThePlayfield) {
    struct Case {
        int x, y;
        bool up, down, left, right;
        int wantX, wantY, wantDX, wantDY;
    };
    // The wanted DX and DY give the direction of the keys, not the distance covered: at 0,0 with
    // up and left held the ship stays put, yet both are -1. A step past a limit is cut to it, as
    // 221+5 = 226 becomes 224, while 218+5 = 223 stands.
    const Case cases[] = {
        {100, 100, true, false, true, false, 95, 95, -1, -1}, // diagonal: 5 on both axes
        {100, 100, false, true, false, true, 105, 105, 1, 1},
        {100, 100, true, true, true, true, 100, 100, 0, 0}, // opposite keys cancel
        {100, 100, false, false, true, true, 100, 100, 0, 0},
        {100, 100, true, true, false, false, 100, 100, 0, 0},
        {3, 2, true, false, true, false, 0, 0, -1, -1}, // clamped at the top left
        {0, 0, true, false, true, false, 0, 0, -1, -1},
        {221, 286, false, true, false, true, 224, 288, 1, 1}, // and at the bottom right
        {224, 288, false, true, false, true, 224, 288, 1, 1},
        {219, 283, false, true, false, true, 224, 288, 1, 1},
        {218, 282, false, true, false, true, 223, 287, 1, 1},
    };
    Harness h;
    Game& g = h.g();
    for (const Case& c : cases) {
        g.PlayerX = c.x;
        g.PlayerY = c.y;
        g.UpHeld = c.up;
        g.DownHeld = c.down;
        g.LeftHeld = c.left;
        g.RightHeld = c.right;
        MovePlayer(g);
        EXPECT_EQ(g.PlayerX, c.wantX) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.PlayerY, c.wantY) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.PlayerDX, c.wantDX) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.PlayerDY, c.wantDY) << "from " << c.x << "," << c.y;
    }
}

// A sheet on which each ship image is one flat colour, so the picture tells which was drawn.
Image ShipSheet() {
    // Image k fills columns 32+32k to 63+32k of the top 32 rows, so the last one, k = 5, ends at
    // column 223. Its red value is 10+k, which lets a single pixel name the image.
    Image sheet(256, 256, kWhite);
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                sheet.row(y)[32 + 32 * k + x] = Rgb(10 + k, 0, 0);
                sheet.row(32 + y)[32 + 32 * k + x] = kBlack;
            }
    return sheet;
}

TEST(Ship, ImageFollowsDirectionAndFlickersEveryFrame) {
    Harness h;
    Game& g = h.g();
    SetSpriteSheet(g.form, ShipSheet());
    g.PlayerX = 100;
    g.PlayerY = 100;
    struct Step {
        bool left, right;
        int image; // k on the sheet
    };
    // Standing still still flickers; left and right together show the level frames.
    const Step steps[] = {{false, false, 2}, {false, false, 3}, {true, false, 0},
                          {true, false, 1},  {true, true, 2},   {true, true, 3},
                          {false, true, 4},  {false, true, 5},  {true, true, 2}};
    int frame = g.PlayerFrame;
    ASSERT_EQ(frame, 0);
    for (const Step& s : steps) {
        g.LeftHeld = s.left;
        g.RightHeld = s.right;
        // A fresh white picture for each step, so that the pixel read below must come from this
        // move's drawing.
        g.form.Display = Image(256, 320, kWhite);
        MovePlayer(g);
        // The centre of the ship lies clear of both pods.
        EXPECT_EQ(g.form.Display.at(g.PlayerX + 16, g.PlayerY + 4), Rgb(10 + s.image, 0, 0))
            << "left " << s.left << " right " << s.right;
        // The frame flips after the ship is drawn, so the image checked above belongs to the frame
        // before the flip.
        frame = 1 - frame;
        EXPECT_EQ(g.PlayerFrame, frame);
    }
}

} // namespace
} // namespace varo
