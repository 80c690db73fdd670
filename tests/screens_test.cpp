// The title screen's blinking prompt and the game-over screen, through their real loops.

#include "game/hits.h"
#include "game/play.h"
#include "game/screens.h"
#include "game_harness.h"
#include "scripted_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varo {
namespace {

using Harness = test::GameHarness;

// Every text renders as a solid 8 x 8 block, so its colour shows where the pen was.
TextBitmap SolidBlock(const FontSpec&, std::string_view) {
    // The alpha holds 8 * 8 = 64 entries, all fully opaque, whatever the font or the length of the
    // string.
    return TextBitmap{8, 8, std::vector<std::uint8_t>(64, 255)};
}

// The side panel covers the playfield's last column in the window, so tests look at 0..254.
constexpr int kVisibleWidth = kPanelLeft;

// Takes playfield coordinates: the window picture has the menu bar on top, so row 0 of the
// playfield is row kMenuBarHeight of the picture.
std::uint32_t DisplayPixel(const HeadlessToolkit& tk, int x, int y) {
    return tk.picture.at(x, kMenuBarHeight + y);
}

// Runs the title screen until it has presented n frames, and leaves GameMode as the title had
// it then.
void TitleFrames(Harness& h, int n) {
    test::ScriptedLoop loop(h.g(), h.loop.get());
    // The toolkit counts presents over its whole life, so the target is set relative to the count
    // so far.
    test::StopAfterPresent(loop, h.tk, h.tk.presents + n);
    TitleScreen(h.g());
    EXPECT_TRUE(loop.stopped) << "the title returned by itself";
    // Stop() set GameMode to 1 to get the title to return; putting the saved mode back lets the
    // next call start from the title again.
    h.g().GameMode = loop.modeAtStop;
}

TEST(Title, PromptBlinksEveryFiftyOneFrames) {
    Harness h(SolidBlock);
    Game& g = h.g();
    g.form.MapPic = Image(160, 160, kWhite);
    struct Case {
        int frame;
        bool shown;
    };
    // Frames count from each entry to the title, though all cases share one game. The prompt is
    // hidden for 1 to 25, shown for 26 to 50, hidden for 51 to 76 and shown again from 77, which
    // is 26 + 51.
    const Case cases[] = {{1, false},  {2, false}, {25, false}, {26, true},
                          {27, true},  {50, true}, {51, false}, {52, false},
                          {76, false}, {77, true}, {101, true}, {102, false}};
    for (const Case& c : cases) {
        TitleFrames(h, c.frame);
        EXPECT_EQ(DisplayPixel(h.tk, 12, 252), c.shown ? kBlack : kWhite) << "frame " << c.frame;
        EXPECT_EQ(DisplayPixel(h.tk, 32, 32), Rgb(128, 0, 0)) << "frame " << c.frame;
        EXPECT_EQ(g.GameMode, 0);
    }
}

TEST(Title, ShowsOnlyTheLandscapeAndTheTexts) {
    Harness h(SolidBlock);
    Game& g = h.g();
    g.form.MapPic = Image(160, 160, kWhite);
    // These lie inside the area scanned below, so a title that drew them would leave unexpected
    // pixels.
    g.Shots[0] = ShotRec{100, 100, 0, 0, 3, 1};
    g.EnemyShots[0] = ShotRec{50, 50, 1, 1, 0, 1};
    g.Scouts[0] = CraftRec{150, 150, 1, 1, 1, 0, 1};
    g.Raiders[0] = CraftRec{10, 200, 0, 10, 3, 0, 1};
    // Frame 30 falls in the prompt's first shown stretch, so both texts must be there.
    TitleFrames(h, 30);
    int other = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < kVisibleWidth; ++x) {
            bool title = x >= 30 && x < 38 && y >= 30 && y < 38;
            bool prompt = x >= 10 && x < 18 && y >= 250 && y < 258;
            std::uint32_t want = title ? Rgb(128, 0, 0) : prompt ? kBlack : kWhite;
            other += DisplayPixel(h.tk, x, y) != want;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(g.Shots[0].y, 100) << "nothing moves on the title screen";
}

TEST(Title, FireStillHeldStartsAGameAtOnce) {
    Harness h;
    Game& g = h.g();
    g.FireHeld = true;
    h.tk.StopAtPresent(1);
    TitleScreen(g);
    EXPECT_EQ(g.GameMode, 1);
    // The title's exit test comes before the frame gate, so a pass that sees fire held draws
    // nothing.
    EXPECT_EQ(h.tk.presents, 0);
}

// Gives every pixel its own value: y * 37 is at most 11803, so it never carries into the part that
// holds x.
Image Pattern() {
    Image img(256, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 256; ++x)
            img.row(y)[x] = static_cast<std::uint32_t>(x * 65536 + y * 37);
    return img;
}

TEST(GameOver, InvertsOnlyWhenNoFlashDidAndWaitsForF2) {
    for (int flash : {0, 1, 6}) {
        Harness h;
        Game& g = h.g();
        g.GameMode = 1;
        g.FlashCount = static_cast<std::int16_t>(flash);
        g.form.Display = Pattern();
        // Fire held does not leave it; F2 does.
        int pumps = 0;
        // The first pump's fire must let a frame through; the second pump's mode change leaves
        // before the gate, which makes exactly one present.
        h.loop->step = [&] {
            if (++pumps == 1)
                g.FireHeld = true;
            else
                g.GameMode = 0;
        };
        GameOver(g);
        EXPECT_EQ(g.GameMode, 0);
        EXPECT_EQ(h.tk.presents, 1);
        const Image before = Pattern();
        int wrong = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < kVisibleWidth; ++x) {
                // The mask drops the top byte that ~ sets: at x 1, y 2 the pixel 0x01004A becomes
                // 0xFEFFB5.
                std::uint32_t want = flash == 0 ? ~before.at(x, y) & 0xFFFFFF : before.at(x, y);
                wrong += DisplayPixel(h.tk, x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << "FlashCount " << flash;
    }
}

TEST(GameOver, WritesItsTwoLinesInBlue) {
    Harness h(SolidBlock);
    Game& g = h.g();
    g.form.Display = Image(256, 320, kWhite);
    h.F2At(0);
    GameOver(g);
    // Blue on the inverted picture means the lines are written after the inversion, which would
    // have turned them yellow.
    EXPECT_EQ(DisplayPixel(h.tk, 3, 53), Rgb(0, 0, 255));
    EXPECT_EQ(DisplayPixel(h.tk, 23, 253), Rgb(0, 0, 255));
    EXPECT_EQ(DisplayPixel(h.tk, 40, 100), kBlack) << "the rest is the inverted picture";
}

TEST(GameOver, EndsTheFrameOfPlayThatEnteredIt) {
    Harness h;
    Game& g = h.g();
    ResetGame(g);
    g.GameMode = 1;
    // The last life with its power used up: one more hit ends the game.
    g.Life = -1;
    g.Power = 0;
    // Lands on the ship during this frame's shot move.
    g.EnemyShots[0] = ShotRec{122, 288, 0, 10, 0, 1};
    h.F2At(0);
    // GameOver runs its whole loop inside this call, and once F2 has ended it the interrupted
    // frame goes on to its own present.
    PlayFrame(g);
    EXPECT_EQ(g.GameMode, 0);
    EXPECT_EQ(h.tk.presents, 2) << "the game-over picture, then the end of the frame";
}

} // namespace
} // namespace varo
