// Spawning, moving and firing of Scouts and Raiders, the exact values each frame draws from the
// generator, and the explosions.

#include "game/enemies.h"
#include "game_harness.h"
#include "gfx/sprites.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace varo {
namespace {

using Harness = test::GameHarness;
using Values = std::vector<float>;

// Draws from a copy, so the game's own generator stays where it is and its next draw is still the
// first value returned here.
Values Peek(const Random& rng, int n) {
    Random copy = rng;
    Values v;
    for (int i = 0; i < n; ++i) v.push_back(copy.Rnd());
    return v;
}

// Reseeds the generator with the first seed whose next n values meet `want`, and returns them.
Values SeedFor(Game& g, int n, const std::function<bool(const Values&)>& want) {
    // A negative argument reseeds, and the search starts from 1 each time, so a test finds the
    // same seed on every run. Floats hold whole numbers exactly up to 16,777,216, so each k in
    // this range is a distinct argument.
    for (int k = 1; k < 2000000; ++k) {
        g.rng.Rnd(-static_cast<float>(k));
        Values v = Peek(g.rng, n);
        // Only the copy inside Peek has advanced, so the next frame's first draw is v[0].
        if (want(v)) return v;
    }
    ADD_FAILURE() << "no seed found";
    // The failure above doesn't stop the test, so n zeros keep the caller's indexing in range.
    return Values(static_cast<std::size_t>(n), 0.0f);
}

// True for r from 0.2 up to 0.4, one draw in five: 0.3 gives 1.5, floored to 1. This and the next
// three helpers repeat the game's formulas and must change with them.
bool ScoutSpawns(float r) { return Floor(5.0 * r) == 1; }
// One draw in 25, from 0.04 up to 0.08.
bool RaiderSpawns(float r) { return Floor(25.0 * r) == 1; }
// One draw in 50: r must be below 0.02.
bool Fires(float r) { return Floor(r * 50.0) == 0; }
// Ranges from -30 to 30. The tripling comes before the rounding, so results need not be multiples
// of three: 0.51 gives 0.6, which rounds to 1.
int Swerve(float r) { return Near((20.0 * r - 10) * 3); }

// Counts by the generator's running total, so values used up earlier by seeding don't enter the
// result.
std::uint64_t DrawsOf(Game& g, const std::function<void()>& frame) {
    std::uint64_t before = g.rng.draws;
    frame();
    return g.rng.draws - before;
}

TEST(Enemies, ScoutSpawnDrawsThreeValuesInOrder) {
    Harness h;
    Game& g = h.g();
    // Spawn, x, dx, dy, the new Scout's fire test (no), the Raider test (no). The two slants
    // differ, so that an exchange of dx and dy would show.
    Values v = SeedFor(g, 6, [](const Values& v) {
        // The fire test has to fail for v[5] to be the Raider test; a shot would take two values
        // first and push that test to v[7].
        return ScoutSpawns(v[0]) && Near(5.0 * v[2] - 2) != Near(5.0 * v[3] - 2) && !Fires(v[4]) &&
               !RaiderSpawns(v[5]);
    });
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 6u);
    const CraftRec& s = g.Scouts[0];
    // For a value of 0.25, dx would be -0.75, rounded to -1, and dy would be 3.25, rounded to 3.
    int x = Near(256.0 * v[1]), dx = Near(5.0 * v[2] - 2), dy = Near(5.0 * v[3] + 2);
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.hp, 1);
    EXPECT_EQ(s.dx, dx);
    EXPECT_EQ(s.dy, dy);
    // Drawn at its spawn place with frame 1, then moved.
    EXPECT_EQ(s.x, x + dx);
    EXPECT_EQ(s.y, -32 + dy);
    EXPECT_EQ(s.frame, 1);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(g.Scouts[i].state, 0);
    for (const CraftRec& r : g.Raiders) EXPECT_EQ(r.state, 0);
    for (const ShotRec& e : g.EnemyShots) EXPECT_EQ(e.state, 0);
}

TEST(Enemies, NewScoutMayFireAtOnceFromItsSpawnPlace) {
    Harness h;
    Game& g = h.g();
    Values v = SeedFor(g, 8, [](const Values& v) {
        return ScoutSpawns(v[0]) && Fires(v[4]) && !RaiderSpawns(v[7]);
    });
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 8u);
    const ShotRec& e = g.EnemyShots[0];
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.x, Near(256.0 * v[1]) + 16);
    // The shot starts 16 right of and 32 below the craft's position: -32 + 32 = 0. Taken after the
    // move, it would also include the Scout's dy.
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.dx, Near(10.0 * v[5] - 5));
    EXPECT_EQ(e.dy, Near(10.0 * v[6] + 10));
}

TEST(Enemies, FullTablesDrawNothingMore) {
    Harness h;
    Game& g = h.g();
    // A full Scouts table takes no spawn values; a full EnemyShots table takes no shot values.
    SeedFor(g, 5, [](const Values& v) {
        // One seed serves both runs below. With the shot table full, v[2] is the Raider test; with
        // a free slot, v[2] and v[3] go to the shot and v[4] is the Raider test.
        return !ScoutSpawns(v[0]) && Fires(v[1]) && !RaiderSpawns(v[2]) && !RaiderSpawns(v[4]);
    });
    // Kept so that the second run replays exactly the values of the first.
    const Random seeded = g.rng;
    auto setUp = [&](bool shotsFull) {
        g.rng = seeded;
        g.Scouts = {};
        g.Raiders = {};
        g.Scouts[0] = CraftRec{100, 50, 0, 1, 1, 0, 1};
        for (ShotRec& e : g.EnemyShots)
            e = ShotRec{0, -1000, 0, 0, 0, static_cast<std::uint8_t>(shotsFull)};
    };
    setUp(true);
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 3u) << "spawn, fire, Raider tests only";
    setUp(false);
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 5u)
        << "the shot's two values come before the Raider test";
    EXPECT_EQ(g.EnemyShots[0].state, 1);
    EXPECT_EQ(g.EnemyShots[0].x, 116);
    EXPECT_EQ(g.EnemyShots[0].y, 82);

    SeedFor(g, 2, [](const Values& v) { return ScoutSpawns(v[0]) && !RaiderSpawns(v[1]); });
    g.EnemyShots = {};
    // Any state but 0 occupies a slot, so the spawn test succeeds and still finds no room.
    // Exploding Scouts take no fire test either, which leaves just the two spawn tests.
    for (CraftRec& s : g.Scouts) s = CraftRec{0, 0, 0, 0, 0, 5, 2}; // every slot exploding
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 2u);
    for (const CraftRec& s : g.Scouts) EXPECT_EQ(s.state, 2);
}

TEST(Enemies, RaiderSpawnDrawsTwoValuesThenDives) {
    Harness h;
    Game& g = h.g();
    // The values are the Scout test, the Raider test, x, dy and the fire test. No swerve is drawn,
    // because the new Raider is still far above the line where swerving starts.
    Values v = SeedFor(g, 5, [](const Values& v) {
        return !ScoutSpawns(v[0]) && RaiderSpawns(v[1]) && !Fires(v[4]);
    });
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 5u);
    const CraftRec& r = g.Raiders[0];
    int dy = Near(5.0 * v[3] + 10);
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.hp, 3);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.dy, dy);
    EXPECT_EQ(r.x, Near(256.0 * v[2]));
    EXPECT_EQ(r.y, -32 + dy);
    EXPECT_EQ(r.frame, 1);
}

TEST(Enemies, SwerveOfZeroIsTriedAgainNextFrame) {
    Harness h;
    Game& g = h.g();
    // Two frames of four draws each: both spawn tests, the swerve, then the fire test. A dx of 0
    // is what marks a Raider as not yet swerved, so a swerve that rounds to 0 leaves it due for
    // another draw.
    Values v = SeedFor(g, 8, [](const Values& v) {
        return !ScoutSpawns(v[0]) && !RaiderSpawns(v[1]) && Swerve(v[2]) == 0 && !Fires(v[3]) &&
               !ScoutSpawns(v[4]) && !RaiderSpawns(v[5]) && Swerve(v[6]) != 0 && !Fires(v[7]);
    });
    g.Raiders[0] = CraftRec{100, 120, 0, 1, 3, 0, 1};
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 4u);
    EXPECT_EQ(g.Raiders[0].dx, 0);
    EXPECT_EQ(g.Raiders[0].x, 100);
    EXPECT_EQ(g.Raiders[0].y, 121);
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 4u);
    EXPECT_EQ(g.Raiders[0].dx, Swerve(v[6]));
    // The new dx already applies in the frame that draws it.
    EXPECT_EQ(g.Raiders[0].x, 100 + Swerve(v[6]));
    EXPECT_EQ(g.Raiders[0].frame, 0); // 1 in the first frame, back to 0
}

TEST(Enemies, SwerveLineAndSlotsOfAnyState) {
    Harness h;
    Game& g = h.g();
    // A Raider spawn would take one of the free slots set up below and spoil the comparison.
    SeedFor(g, 2, [](const Values& v) { return !ScoutSpawns(v[0]) && !RaiderSpawns(v[1]); });
    struct Slot {
        std::int16_t y, dx;
        std::uint8_t state;
        bool draws;
    };
    // A slot draws when y is above 106 and dx is 0, whatever its state. Slots 0, 3, 5 and 10
    // qualify, which with the two spawn tests makes six draws.
    const Slot slots[11] = {
        {107, 0, 0, true},  {106, 0, 0, false}, {200, 5, 0, false}, {300, 0, 0, true},
        {-32, 0, 0, false}, {150, 0, 2, true},  {0, 0, 0, false},   {0, 0, 0, false},
        {0, 0, 0, false},   {0, 0, 0, false},   {400, 0, 0, true},
    };
    for (int i = 0; i < 11; ++i)
        g.Raiders[i] = CraftRec{20, slots[i].y, slots[i].dx, 0, 0, 0, slots[i].state};
    Values swerves = Peek(g.rng, 6);
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 6u);
    int next = 2; // after the two spawn tests
    for (int i = 0; i < 11; ++i) {
        if (slots[i].draws)
            EXPECT_EQ(g.Raiders[i].dx, Swerve(swerves[next++])) << "slot " << i;
        else
            EXPECT_EQ(g.Raiders[i].dx, slots[i].dx) << "slot " << i;
        // Nothing but the live ones move, and here none is alive.
        EXPECT_EQ(g.Raiders[i].x, 20) << "slot " << i;
        EXPECT_EQ(g.Raiders[i].y, slots[i].y) << "slot " << i;
    }
}

TEST(Enemies, CraftLeaveBelowTheBottomEdge) {
    Harness h;
    Game& g = h.g();
    // Each craft takes a fire test, including the two that leave. The Raiders are already past the
    // swerve line, but their dx of 7 keeps them from drawing a swerve.
    SeedFor(g, 6, [](const Values& v) {
        return !ScoutSpawns(v[0]) && !Fires(v[1]) && !Fires(v[2]) && !RaiderSpawns(v[3]) &&
               !Fires(v[4]) && !Fires(v[5]);
    });
    g.Scouts[0] = CraftRec{10, 315, 1, 5, 1, 0, 1};   // 320: stays
    g.Scouts[1] = CraftRec{10, 315, 1, 6, 1, 0, 1};   // 321: leaves
    g.Raiders[0] = CraftRec{10, 305, 7, 15, 3, 0, 1}; // 320: stays
    g.Raiders[1] = CraftRec{10, 306, 7, 15, 3, 0, 1}; // 321: leaves, yet fires this frame
    EXPECT_EQ(DrawsOf(g, [&] { MoveEnemies(g); }), 6u);
    EXPECT_EQ(g.Scouts[0].state, 1);
    EXPECT_EQ(g.Scouts[1].state, 0);
    EXPECT_EQ(g.Raiders[0].state, 1);
    EXPECT_EQ(g.Raiders[1].state, 0);
    EXPECT_EQ(g.Raiders[1].y, 321);
    // The slot is freed after the move, and its last position stays behind: 10 + 7 = 17.
    EXPECT_EQ(g.Raiders[1].x, 17);
}

// A sheet whose explosion stage e is the flat colour e + 1 over an opaque mask.
Image ExplosionSheet() {
    Image sheet(256, 256, kWhite);
    for (int e = 0; e < 5; ++e)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Stage e lies at x = 48 + 32e with its mask 32 rows below, so stage 4 covers
                // columns 176 to 207.
                sheet.row(128 + y)[48 + 32 * e + x] = static_cast<std::uint32_t>(e + 1);
                sheet.row(160 + y)[48 + 32 * e + x] = kBlack;
            }
    return sheet;
}

TEST(Explosions, StagesAndLength) {
    struct Case {
        bool raider;
        int startFrame;
        std::vector<int> stages;
    };
    // The stages fit the frame number divided by three and rounded: frame 1 gives 0.33, stage 0;
    // frame 2 gives 0.67, stage 1; frame 12 is the last, at stage 4. Starting at frame 1 therefore
    // drops just one picture of stage 0.
    const Case cases[] = {
        {false, 0, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4}},
        {true, 0, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4}},
        {true, 1, {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        Harness h;
        Game& g = h.g();
        SetSpriteSheet(g.form, ExplosionSheet());
        auto& table = c.raider ? g.Raiders : g.Scouts;
        // The speed of 3 each way is there to show that an exploding craft ignores it.
        table[4] = CraftRec{60, 70, 3, 3, 0, static_cast<std::int16_t>(c.startFrame), 2};
        std::vector<int> seen;
        // Three passes more than the longest explosion, so one that ran on would add entries to
        // the list.
        for (int k = 0; k < 16; ++k) {
            // A fresh white picture each pass, or the last stage drawn would still be read after
            // the explosion ended.
            g.form.Display = Image(256, 320, kWhite);
            DrawExplosions(g);
            // This point is 15 pixels in from the craft's corner at (60, 70), inside the 32-pixel
            // picture. White means that nothing was drawn.
            std::uint32_t p = g.form.Display.at(75, 85);
            if (p != kWhite) seen.push_back(static_cast<int>(p) - 1);
        }
        EXPECT_EQ(seen, c.stages) << (c.raider ? "Raider" : "Scout") << " from frame "
                                  << c.startFrame;
        EXPECT_EQ(table[4].state, 0);
        EXPECT_EQ(table[4].x, 60); // it never moved
    }
}

} // namespace
} // namespace varo
