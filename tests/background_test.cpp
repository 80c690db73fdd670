// The ring of map rows behind the playfield, and the damage flash.

#include "game/scroll.h"
#include "game_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace varo {
namespace {

using Harness = test::GameHarness;

// A tile sheet whose every pixel is different, and a course whose rows all differ, so that a
// picture tells exactly which row and line of the course it shows.
Image UniqueTiles() {
    Image sheet(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            int tile = 10 * (y / 16) + x / 16;
            sheet.row(y)[x] = static_cast<std::uint32_t>(tile << 8 | (y % 16) << 4 | (x % 16));
        }
    return sheet;
}

std::uint8_t CodeOf(int tile) { return static_cast<std::uint8_t>((tile / 10) << 4 | tile % 10); }

void UseUniqueCourse(Game& g) {
    g.form.MapPic = UniqueTiles();
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapCols; ++c)
            g.MapCells[r][c] = CodeOf(r < 100 ? (r + c) % 100 : r == 100 ? 50 : 1);
}

// Which course row fills MapSc lines at..at+15, or -1 when they hold no single row.
int RowInRing(const Game& g, int at) {
    for (int r = 0; r < kMapRows; ++r) {
        bool same = true;
        for (int c = 0; c < kMapCols && same; ++c) {
            int code = g.MapCells[r][c];
            for (int y = 0; y < 16 && same; ++y)
                for (int x = 0; x < 16 && same; ++x)
                    same = g.form.MapSc.at(16 * c + x, at + y) ==
                           g.form.MapPic.at(16 * (code & 15) + x, 16 * (code >> 4) + y);
        }
        if (same) return r;
    }
    return -1;
}

std::uint64_t Fingerprint(const Image& img) {
    std::uint64_t h = 1469598103934665603u;
    for (std::uint32_t p : img.px) h = (h ^ p) * 1099511628211u;
    return h;
}

bool SameLine(const Image& a, int ya, const Image& b, int yb) {
    for (int x = 0; x < 256; ++x)
        if (a.at(x, ya) != b.at(x, yb)) return false;
    return true;
}

TEST(Ring, ViewIsTheRingFromScrollY) {
    Harness h;
    Game& g = h.g();
    g.FlashOn = false;
    for (int scroll : {0, 1, 15, 16, 17, 18, 100, 320, 334, 335}) {
        // Every ring line distinct; one step then copies what was there before it drew a row.
        for (int y = 0; y < 336; ++y)
            for (int x = 0; x < 256; ++x)
                g.form.MapSc.row(y)[x] = static_cast<std::uint32_t>(y << 8 | x);
        const Image ring = g.form.MapSc;
        g.ScrollY = scroll;
        g.RowY = (scroll + 320) % 336;
        g.form.Display = Image(256, 320, 0xABCDEF);
        ScrollMap(g);
        for (int i = 0; i < 320; ++i)
            ASSERT_TRUE(SameLine(g.form.Display, i, ring, (scroll + i) % 336))
                << "ScrollY " << scroll << ", Display line " << i;
        EXPECT_EQ(g.ScrollY, scroll == 0 ? 335 : scroll - 1);
        EXPECT_EQ(g.RowY, (g.ScrollY + 320) % 336);
    }
}

TEST(Ring, FillPutsRowsZeroToTwentyBottomUp) {
    Harness h;
    Game& g = h.g();
    UseUniqueCourse(g);
    FillBackground(g);
    for (int j = 0; j <= 20; ++j) EXPECT_EQ(RowInRing(g, 16 * (20 - j)), j) << "row " << j;
    EXPECT_EQ(g.MapRow, 21);
    EXPECT_EQ(g.ScrollY, 15);
    EXPECT_EQ(g.RowY, 335);
    // The first step shows lines 16..335 of the ring: row 19 at the top, row 0 at the bottom.
    EXPECT_TRUE(SameLine(g.form.Display, 0, g.form.MapSc, 16));
    EXPECT_TRUE(SameLine(g.form.Display, 319, g.form.MapSc, 335));
}

TEST(Ring, RowsStreamInEverySixteenStepsAndWrapAfterRowHundred) {
    Harness h;
    Game& g = h.g();
    UseUniqueCourse(g);
    FillBackground(g); // step 1
    ScrollMap(g);      // step 2: the bottom line of row 20 is now the top line of the view
    EXPECT_TRUE(SameLine(g.form.Display, 0, g.form.MapSc, 15));
    for (int step = 3; step <= 15; ++step) ScrollMap(g);
    EXPECT_EQ(RowInRing(g, 320), 0) << "row 21 drawn before the 16th step";
    ScrollMap(g); // step 16
    EXPECT_EQ(RowInRing(g, 320), 21);
    EXPECT_EQ(g.MapRow, 22);
    ScrollMap(g); // step 17: row 21 is still above the view
    EXPECT_TRUE(SameLine(g.form.Display, 0, g.form.MapSc, 0));
    ScrollMap(g); // step 18: its bottom line comes into view
    EXPECT_TRUE(SameLine(g.form.Display, 0, g.form.MapSc, 335));

    // From here on, follow every drawn row: 22, 23, ... 100, 0, 1, ... and never 101.
    std::vector<int> drawn;
    int expect = 22;
    for (int step = 19; step <= 18 + 16 * 120; ++step) {
        ScrollMap(g);
        if (g.ScrollY % 16 == 0) {
            int row = RowInRing(g, g.RowY);
            ASSERT_EQ(row, expect) << "step " << step;
            expect = expect == 100 ? 0 : expect + 1;
        }
    }
}

TEST(Ring, CourseRepeatsEvery1616Frames) {
    Harness h;
    Game& g = h.g();
    UseUniqueCourse(g);
    FillBackground(g);
    std::vector<std::uint64_t> first;
    for (int step = 1; step <= 1616; ++step) {
        first.push_back(Fingerprint(g.form.Display));
        ScrollMap(g);
    }
    // The ring now sits 272 lines further round, yet the view is the same, step for step.
    for (int step = 1; step <= 1616; ++step) {
        ASSERT_EQ(Fingerprint(g.form.Display), first[step - 1]) << "step " << step << " + 1616";
        ScrollMap(g);
    }
    // And the course does not repeat any sooner.
    for (int step = 2; step <= 1616; ++step) ASSERT_NE(first[step - 1], first[0]) << step;
}

TEST(Flash, SixFramesAndOneMoreOnAHitAsItEnds) {
    struct Step {
        bool hitBefore; // a hit in the previous frame sets FlashOn
        bool inverted;
        int count;
        bool on;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one hit",
         {{true, true, 1, true},
          {false, true, 2, true},
          {false, true, 3, true},
          {false, true, 4, true},
          {false, true, 5, true},
          {false, true, 6, false},
          {false, false, 0, false},
          {false, false, 0, false}}},
        {"a hit during the flash does not lengthen it",
         {{true, true, 1, true},
          {false, true, 2, true},
          {true, true, 3, true},
          {true, true, 4, true},
          {false, true, 5, true},
          {false, true, 6, false},
          {false, false, 0, false}}},
        {"a hit in the frame the flash ended",
         {{true, true, 1, true},
          {false, true, 2, true},
          {false, true, 3, true},
          {false, true, 4, true},
          {false, true, 5, true},
          {false, true, 6, false},
          {true, true, 7, false},
          {false, false, 0, false},
          {true, true, 1, true}}},
    };
    for (const Case& c : cases) {
        Harness h;
        Game& g = h.g();
        FillBackground(g);
        ASSERT_FALSE(g.FlashOn);
        int step = 0;
        for (const Step& s : c.steps) {
            ++step;
            if (s.hitBefore) g.FlashOn = true;
            // The view this step copies, before the ring changes.
            Image view(256, 320);
            for (int i = 0; i < 320; ++i)
                std::copy_n(g.form.MapSc.row((g.ScrollY + i) % 336), 256, view.row(i));
            ScrollMap(g);
            bool whole = true;
            for (std::size_t i = 0; i < view.px.size() && whole; ++i)
                whole =
                    g.form.Display.px[i] == (s.inverted ? (~view.px[i] & 0xFFFFFF) : view.px[i]);
            EXPECT_TRUE(whole) << c.name << ", step " << step;
            EXPECT_EQ(g.FlashCount, s.count) << c.name << ", step " << step;
            EXPECT_EQ(g.FlashOn, s.on) << c.name << ", step " << step;
        }
    }
}

TEST(Flash, SurvivesANewScreen) {
    Harness h;
    Game& g = h.g();
    g.FlashOn = true;
    g.FlashCount = 3;
    FillBackground(g); // its own step counts as a flash frame
    EXPECT_EQ(g.FlashCount, 4);
    EXPECT_TRUE(g.FlashOn);
}

} // namespace
} // namespace varo
