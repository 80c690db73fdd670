// Hit boxes, damage over a whole game, score and high score on the panel, and the hit sound.

#include "game/hits.h"
#include "game/play.h"
#include "game_harness.h"
#include "gfx/sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varo {
namespace {

using Harness = test::GameHarness;

// A fresh game whose frame work the test runs by hand.
Game& Playing(Harness& h) {
    // The reference points into the harness, so h must outlive every use of the returned game.
    Game& g = h.g();
    ResetGame(g);
    g.GameMode = 1;
    return g;
}

// A live shot (state 1) that stands still. The casts are needed because brace initialisation
// refuses to narrow int to int16_t.
ShotRec ShotAt(int x, int y) {
    return ShotRec{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 0, 0, 1};
}
// A live craft at rest. The default of one hit point suits a Scout; a Raider that should survive a
// hit needs more, and the tests pass 3 for a fresh one.
CraftRec CraftAt(int x, int y, int hp = 1, int frame = 0) {
    return CraftRec{static_cast<std::int16_t>(x),  static_cast<std::int16_t>(y),     0, 0,
                    static_cast<std::int16_t>(hp), static_cast<std::int16_t>(frame), 1};
}

// dx and dy are the shot's offset from the target's top left corner, and hit says whether that
// offset lies inside the box.
struct BoxCase {
    int dx, dy;
    bool hit;
};

// The box is open at both ends: on each axis an offset hits when it is above 5 and below 20. With
// the ship at x 100, a shot at 106 or 119 hits, while 105 and 120 miss. Both axes must match, as
// the cases with one negative offset show.
TEST(Hits, EnemyShotAgainstTheShipBox) {
    const BoxCase cases[] = {
        {5, 10, false},   {6, 10, true},    {19, 10, true},  {20, 10, false}, {10, 5, false},
        {10, 6, true},    {10, 19, true},   {10, 20, false}, {6, 6, true},    {19, 19, true},
        {-10, 10, false}, {10, -10, false}, {0, 0, false},
    };
    // Each case needs a new harness, since the expected Power of 9 or 10 assumes the full 10 at
    // the start.
    for (const BoxCase& c : cases) {
        Harness h;
        Game& g = Playing(h);
        g.PlayerX = 100;
        g.PlayerY = 200;
        g.EnemyShots[3] = ShotAt(100 + c.dx, 200 + c.dy);
        CheckHits(g);
        EXPECT_EQ(g.Power, c.hit ? 9 : 10) << c.dx << "," << c.dy;
        EXPECT_EQ(g.EnemyShots[3].state, c.hit ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(g.FlashOn, c.hit) << c.dx << "," << c.dy;
    }
}

// Same open box as the ship's but larger, from 6 to 29 on each axis, and equal for both kinds of
// craft. A hit always uses up the shot and scores 5 here; a Scout goes straight to state 2, while
// a Raider with 3 hit points drops to 2 and lives on.
TEST(Hits, PlayerShotAgainstTheCraftBox) {
    const BoxCase cases[] = {
        {5, 15, false}, {6, 15, true},  {29, 15, true},   {30, 15, false},
        {15, 5, false}, {15, 6, true},  {15, 29, true},   {15, 30, false},
        {6, 6, true},   {29, 29, true}, {-15, 15, false}, {15, -15, false},
    };
    for (bool raider : {false, true}) {
        for (const BoxCase& c : cases) {
            Harness h;
            Game& g = Playing(h);
            (raider ? g.Raiders : g.Scouts)[2] = CraftAt(100, 100, raider ? 3 : 1);
            g.Shots[5] = ShotAt(100 + c.dx, 100 + c.dy);
            CheckHits(g);
            const char* kind = raider ? "Raider " : "Scout ";
            EXPECT_EQ(g.Shots[5].state, c.hit ? 0 : 1) << kind << c.dx << "," << c.dy;
            EXPECT_EQ(g.Score, c.hit ? 5 : 0) << kind << c.dx << "," << c.dy;
            if (raider)
                EXPECT_EQ(g.Raiders[2].hp, c.hit ? 2 : 3) << kind << c.dx << "," << c.dy;
            else
                EXPECT_EQ(g.Scouts[2].state, c.hit ? 2 : 1) << kind << c.dx << "," << c.dy;
        }
    }
}

TEST(Hits, OneShotTakesEveryOverlappingScoutButNeverARaiderToo) {
    Harness h;
    Game& g = Playing(h);
    g.Scouts[1] = CraftAt(100, 100, 1, 2);
    // Scouts 1 and 3 start on frames other than 0, so the check below proves that a hit restarts
    // the frame count for the explosion.
    g.Scouts[3] = CraftAt(100, 100, 1, 1);
    g.Scouts[4] = CraftAt(104, 96);
    g.Scouts[6] = CraftAt(150, 100); // out of reach
    g.Scouts[7] = CraftAt(100, 100);
    g.Scouts[7].state = 2;               // already exploding
    g.Raiders[0] = CraftAt(100, 100, 3); // under the same shot
    // Against the Scout at (104, 96) the offsets are 6 and 14, just inside the box; against the
    // one at (150, 100) the x offset is -40, a miss.
    g.Shots[0] = ShotAt(110, 110);
    CheckHits(g);
    for (int i : {1, 3, 4}) {
        EXPECT_EQ(g.Scouts[i].state, 2) << i;
        EXPECT_EQ(g.Scouts[i].frame, 0) << i;
    }
    EXPECT_EQ(g.Scouts[6].state, 1);
    EXPECT_EQ(g.Raiders[0].hp, 3);
    EXPECT_EQ(g.Raiders[0].state, 1);
    EXPECT_EQ(g.Shots[0].state, 0);
    // Three Scouts at 5 points each. The one already in state 2 adds neither points nor a sound,
    // and the Raider under the same shot is left alone.
    EXPECT_EQ(g.Score, 15);
    EXPECT_EQ(h.tk.soundsPlayed, 3);

    // The next shot finds no live Scout there, so it is the Raider's.
    g.Shots[0] = ShotAt(110, 110);
    CheckHits(g);
    EXPECT_EQ(g.Raiders[0].hp, 2);
    EXPECT_EQ(g.Score, 20);
    EXPECT_EQ(h.tk.soundsPlayed, 3);
}

// Each hit scores 5 and the one that destroys the Raider scores 15, so the total runs 5, 10, 25.
// The result must be the same whether the shots arrive in three calls or all in one.
TEST(Hits, RaiderTakesThreeHitsAndKeepsItsFrame) {
    for (bool oneFrame : {false, true}) {
        Harness h;
        Game& g = Playing(h);
        g.Raiders[5] = CraftAt(60, 40, 3, 1);
        const int wantHp[] = {2, 1, 0};
        const int wantScore[] = {5, 10, 25};
        if (oneFrame) {
            for (int i : {0, 7, 20}) g.Shots[i] = ShotAt(75, 55);
            CheckHits(g);
        } else {
            for (int k = 0; k < 3; ++k) {
                g.Shots[k] = ShotAt(75, 55);
                CheckHits(g);
                EXPECT_EQ(g.Raiders[5].hp, wantHp[k]);
                EXPECT_EQ(g.Score, wantScore[k]);
                EXPECT_EQ(g.Raiders[5].state, k < 2 ? 1 : 2);
            }
        }
        EXPECT_EQ(g.Raiders[5].hp, 0);
        EXPECT_EQ(g.Raiders[5].state, 2);
        // Unlike a Scout, a destroyed Raider keeps its frame number, here 1, when it enters state
        // 2.
        EXPECT_EQ(g.Raiders[5].frame, 1);
        EXPECT_EQ(g.Score, 25);
        EXPECT_EQ(g.form.LabelSCORE.caption, "00025");
        for (const ShotRec& s : g.Shots) EXPECT_EQ(s.state, 0);
        // The sound setting is on in this harness, so zero means that Raider hits are silent, even
        // the last one.
        EXPECT_EQ(h.tk.soundsPlayed, 0);
    }
}

// A sheet on which every 32 x 32 mask is opaque at one pixel only, different for each mask.
Image MaskMarkers() {
    // Mask k has its single opaque pixel in its left column, k rows down. A silhouette drawn at
    // (x, y) therefore leaves one white pixel at (x, y + k), which names the mask used.
    Image sheet(256, 256, kWhite);
    for (int k = 0; k < 8; ++k) {
        sheet.row(32 + k)[k * 32] = kBlack; // ship masks, x 0..224 step 32, y 32
        sheet.row(96 + k)[k * 32] = kBlack; // Scout and Raider masks, y 96
    }
    return sheet;
}

// Returns the row of the only white pixel in the eight rows below (x, y), -1 when there is none
// and -2 when there are several, so a double drawing cannot pass for a single one.
int WhiteMarker(const Image& display, int x, int y) {
    int found = -1;
    for (int k = 0; k < 8; ++k)
        if (display.at(x, y + k) == kWhite) found = found == -1 ? k : -2;
    return found;
}

TEST(Hits, SilhouettesUseTheDrawnFrame) {
    struct Case {
        int dx, frame, marker;
    };
    // The expected mask is 3 + 2 * dx + frame: moving left on frame 1 gives 3 - 2 + 1 = 2, and
    // moving right on frame 1 gives 6.
    for (Case c : {Case{-1, 0, 1}, Case{-1, 1, 2}, Case{0, 0, 3}, Case{0, 1, 4}, Case{1, 1, 6}}) {
        Harness h;
        Game& g = Playing(h);
        SetSpriteSheet(g.form, MaskMarkers());
        // A grey background keeps white for the silhouette alone; WhiteMarker would count any
        // white pixel already there.
        g.form.Display = Image(256, 320, 0x808080);
        g.PlayerX = 100;
        g.PlayerY = 200;
        g.PlayerDX = c.dx;
        g.PlayerFrame = c.frame;
        g.EnemyShots[0] = ShotAt(110, 210);
        CheckHits(g);
        EXPECT_EQ(WhiteMarker(g.form.Display, 100, 200), c.marker) << c.dx << " " << c.frame;
    }
    for (int frame : {0, 1}) {
        Harness h;
        Game& g = Playing(h);
        SetSpriteSheet(g.form, MaskMarkers());
        g.form.Display = Image(256, 320, 0x808080);
        // Three hit points let the Raider survive the shot, so what is drawn is the flash of a
        // live craft.
        g.Raiders[0] = CraftAt(50, 60, 3, frame);
        g.Shots[0] = ShotAt(60, 70);
        CheckHits(g);
        EXPECT_EQ(WhiteMarker(g.form.Display, 50, 60), 3 + frame) << "Raider frame " << frame;
    }
}

TEST(Hits, CourseOfAGame) {
    Harness h;
    Game& g = Playing(h);
    g.PlayerX = 100;
    g.PlayerY = 200;
    struct Want {
        int hit, life, power;
        const char *lifeLabel, *powerLabel;
    };
    // A life lasts ten hits: Power falls from 10 to 1, and the tenth hit takes a life and refills
    // it. Hit 30 thus leaves Life 0 with Power 10, and play goes on. Rows must be in rising order
    // of hit, because the loop below only moves forward through them.
    const Want wants[] = {
        {1, 3, 9, "3", "9"},    {9, 3, 1, "3", "1"},  {10, 2, 10, "2", "10"}, {11, 2, 9, "2", "9"},
        {20, 1, 10, "1", "10"}, {29, 1, 1, "1", "1"}, {30, 0, 10, "0", "10"}, {39, 0, 1, "0", "1"},
    };
    const Want* next = wants;
    for (int hit = 1; hit <= 39; ++hit) {
        g.EnemyShots[hit % 51] = ShotAt(110, 210);
        CheckHits(g);
        if (next != std::end(wants) && next->hit == hit) {
            EXPECT_EQ(g.Life, next->life) << "hit " << hit;
            EXPECT_EQ(g.Power, next->power) << "hit " << hit;
            EXPECT_EQ(g.form.LabelLIFE.caption, next->lifeLabel) << "hit " << hit;
            EXPECT_EQ(g.form.LabelPOWER.caption, next->powerLabel) << "hit " << hit;
            ++next;
        }
    }
    // Without this, a row whose hit number never came up would be skipped unnoticed.
    ASSERT_EQ(next, std::end(wants));
    EXPECT_EQ(h.tk.soundsPlayed, 39);

    // Three shots reach the ship in one frame: the 40th hit empties the last life, the 41st
    // ends the game in the middle of the scan, and the third is never looked at.
    g.EnemyShots = {};
    g.EnemyShots[2] = ShotAt(110, 210);
    g.EnemyShots[4] = ShotAt(111, 211);
    g.EnemyShots[9] = ShotAt(112, 212);
    g.Scouts[0] = CraftAt(20, 20);
    g.Shots[0] = ShotAt(30, 30); // would hit, but the player's shots are not scanned
    const int presents = h.tk.presents;
    // Must be set before CheckHits, which handles the game over inside the call. With 0 the
    // condition already holds, so the first pump returns to the title.
    h.F2At(0);
    CheckHits(g);
    EXPECT_EQ(g.GameMode, 0);
    EXPECT_EQ(h.tk.presents, presents + 1) << "the game-over picture is presented once";
    // The counters end below zero, but the labels still read 0.
    EXPECT_EQ(g.Life, -1);
    EXPECT_EQ(g.Power, -1);
    EXPECT_EQ(g.form.LabelLIFE.caption, "0");
    EXPECT_EQ(g.form.LabelPOWER.caption, "0");
    EXPECT_EQ(g.EnemyShots[2].state, 0);
    // The shot that ends the game stays live: the scan is left before it is removed.
    EXPECT_EQ(g.EnemyShots[4].state, 1);
    EXPECT_EQ(g.EnemyShots[9].state, 1);
    EXPECT_EQ(g.Scouts[0].state, 1);
    EXPECT_EQ(g.Shots[0].state, 1);
    EXPECT_EQ(g.Score, 0);
    EXPECT_EQ(h.tk.soundsPlayed, 40) << "the 41st hit plays no sound";
}

TEST(Hits, ScoreTextAndHighScoreDuringPlay) {
    struct Case {
        int score, hiScore;
        bool raiderKill;
        const char *scoreLabel, *hiLabel;
        int wantHi;
    };
    // Scores are padded to five digits and grow wider when needed, as 99995 + 5 gives 100000. The
    // text "unchanged" survives only if the high score label is not written, which holds until the
    // score exceeds the old record.
    const Case cases[] = {
        {0, 1000, false, "00005", "unchanged", 1000},
        {995, 1000, false, "01000", "unchanged", 1000}, // equal is not beaten
        {1000, 1000, false, "01005", "01005", 1005},
        {0, 10, true, "00015", "00015", 15},
        {99995, 99999, false, "100000", "100000", 100000},
        {123455, 1000, false, "123460", "123460", 123460},
    };
    for (const Case& c : cases) {
        Harness h;
        Game& g = Playing(h);
        g.Score = c.score;
        g.HiScore = c.hiScore;
        g.form.LabelHISCORE.caption = "unchanged";
        if (c.raiderKill)
            g.Raiders[0] = CraftAt(100, 100, 1);
        else
            g.Scouts[0] = CraftAt(100, 100);
        g.Shots[0] = ShotAt(110, 110);
        CheckHits(g);
        EXPECT_EQ(g.form.LabelSCORE.caption, c.scoreLabel) << c.score;
        EXPECT_EQ(g.form.LabelHISCORE.caption, c.hiLabel) << c.score;
        EXPECT_EQ(g.HiScore, c.wantHi) << c.score;
    }
}

TEST(Hits, SoundForScoutsAndTheShipOnlyWhenChecked) {
    for (bool checked : {true, false}) {
        Harness h;
        Game& g = Playing(h);
        SetMenuChecked(g.form, MenuId::mnuOpSe, checked);
        g.PlayerX = 100;
        g.PlayerY = 200;
        g.EnemyShots[0] = ShotAt(110, 210);
        g.EnemyShots[1] = ShotAt(111, 211);
        g.Scouts[0] = CraftAt(20, 20);
        g.Raiders[0] = CraftAt(100, 20, 1);
        g.Shots[0] = ShotAt(30, 30);
        g.Shots[1] = ShotAt(110, 30);
        CheckHits(g);
        EXPECT_EQ(g.Power, 8);
        // A Scout's 5 plus 15 for the Raider's last hit point. Points and damage do not depend on
        // the sound setting.
        EXPECT_EQ(g.Score, 5 + 15);
        // Two hits on the ship and one Scout make three sounds; the destroyed Raider adds none.
        ASSERT_EQ(h.tk.soundsPlayed, checked ? 3 : 0);
        if (checked) {
            // Comparing addresses shows that the toolkit is handed the game's own sound buffer and
            // not a copy.
            EXPECT_EQ(h.tk.lastSound.data(), g.SoundBytes.data());
            EXPECT_EQ(h.tk.lastSound.size(), g.SoundBytes.size());
        }
    }
}

TEST(Hits, FlashStartsTheFrameAfterTheHit) {
    Harness h;
    Game& g = Playing(h);
    // Falls onto the ship during this frame's shot move.
    g.EnemyShots[0] = ShotRec{122, 288, 0, 10, 0, 1};
    // The shot starts level with the ship, an offset of 0 and so a miss; moving down 10 brings it
    // into the box. The hit is thus found after the move in the same frame, too late for that
    // frame to advance FlashCount.
    PlayFrame(g);
    EXPECT_EQ(g.Power, 9);
    EXPECT_TRUE(g.FlashOn);
    EXPECT_EQ(g.FlashCount, 0);
    PlayFrame(g);
    EXPECT_EQ(g.FlashCount, 1);
}

} // namespace
} // namespace varo
