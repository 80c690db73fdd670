// Menu commands, the exit path, dragging, and the menu bar and the focus as play meets them
// through the pump. The settings file as the game keeps it has its own file, settings_test.cpp.

#include "harness.h"

#include "game/play.h"
#include "game/screens.h"
#include "shell/commands.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace varo;
using varo::test::Harness;

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Runs the pump until the game ends the process; false if it never did.
bool pumpUntilEnded(Game& g) {
    try {
        for (int i = 0; i < 10; ++i) g.loop->DoEvents();
    } catch (const ProcessEnded&) {
        return true;
    }
    return false;
}

} // namespace

TEST(MenuCommands, EachCommandsEffect) {
    Harness h;
    Game& g = h.g();
    g.GameMode = 1;
    mnuNew_Click(g);
    EXPECT_EQ(g.GameMode, 0);
    mnuNew_Click(g); // on the title screen it changes nothing
    EXPECT_EQ(g.GameMode, 0);

    ASSERT_TRUE(MenuChecked(g.form, MenuId::mnuOpSe));
    mnuOpSe_Click(g);
    EXPECT_FALSE(MenuChecked(g.form, MenuId::mnuOpSe));
    mnuOpSe_Click(g);
    EXPECT_TRUE(MenuChecked(g.form, MenuId::mnuOpSe));

    g.WaitMs = 12; // whatever the file gave, the item's two states are 0 and 30
    mnuOpSpeNo_Click(g);
    EXPECT_EQ(g.WaitMs, 0);
    EXPECT_TRUE(MenuChecked(g.form, MenuId::mnuOpSpeNo));
    mnuOpSpeNo_Click(g);
    EXPECT_EQ(g.WaitMs, 30);
    EXPECT_FALSE(MenuChecked(g.form, MenuId::mnuOpSpeNo));

    mnuUseJoy_Click(g);
    EXPECT_TRUE(MenuChecked(g.form, MenuId::mnuUseJoy));
}

TEST(ExitPath, EscCloseAndExitCommandWriteTheSameNewFile) {
    const InputEvent closeEvent{EventKind::Close};
    struct Way {
        const char* what;
        InputEvent ev;
    };
    const Way ways[] = {{"Esc", KeyDown(vk::Escape)}, {"closing the window", closeEvent}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        Harness h;
        h.tk.Push(w.ev);
        EXPECT_TRUE(pumpUntilEnded(h.g()));
        EXPECT_EQ(readFile(h.dir / "VARO.INI"), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
    }
    Harness h;
    h.g().HiScore = 4321;
    mnuOpSe_Click(h.g());
    EXPECT_THROW(mnuEnd_Click(h.g()), ProcessEnded);
    EXPECT_EQ(readFile(h.dir / "VARO.INI"), "[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=False\r\n");
}

TEST(ExitPath, NoWaitAcrossTwoRuns) {
    std::filesystem::path ini;
    std::string saved;
    {
        Harness first;
        mnuOpSpeNo_Click(first.g());
        EXPECT_THROW(ExitPath(first.g()), ProcessEnded);
        saved = readFile(first.dir / "VARO.INI");
    }
    EXPECT_NE(saved.find("WEI=0\r\n"), std::string::npos);

    Harness second;
    writeFile(second.dir / "VARO.INI", saved);
    LoadSettings(second.g());
    Game& g = second.g();
    EXPECT_EQ(g.WaitMs, 0);
    EXPECT_FALSE(MenuChecked(g.form, MenuId::mnuOpSpeNo));
    mnuOpSpeNo_Click(g);
    EXPECT_EQ(g.WaitMs, 0);
    EXPECT_TRUE(MenuChecked(g.form, MenuId::mnuOpSpeNo));
    mnuOpSpeNo_Click(g);
    EXPECT_EQ(g.WaitMs, 30);
}

TEST(Dragging, StartUpNamesThePlayfieldAndPanelButNotTheMenuBar) {
    Harness h;
    ASSERT_EQ(h.tk.dragAreas.size(), 2u);
    // Every client pixel that lies on a drag control is in an area, and no menu-bar pixel is.
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) {
            bool inArea = false;
            for (const PictureRect& a : h.tk.dragAreas)
                inArea |= x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
            bool control = y >= kMenuBarHeight &&
                           ControlAt(h.g().form, x, y - kMenuBarHeight) != Control::None;
            ASSERT_EQ(inArea, control) << x << "," << y;
        }
}

TEST(Dragging, LeftPressOnPlayfieldPanelOrLabelOnly) {
    struct Case {
        const char* what;
        int x, y, buttons;
        int drags;
    };
    const Case cases[] = {
        {"playfield", 100, 19 + 100, 1, 1},        {"panel", 340, 19 + 300, 1, 1},
        {"score label", 255 + 20, 19 + 150, 1, 1}, {"right button", 100, 19 + 100, 2, 0},
        {"left with right", 100, 19 + 100, 3, 1},  {"below the playfield", 100, 19 + 320, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.tk.Push(MouseDown(c.x, c.y, c.buttons));
        h.g().loop->DoEvents();
        EXPECT_EQ(h.tk.drags, c.drags);
    }
}

// Alt+Tab away and back in the middle of play: Alt goes down here, the focus leaves, the Alt
// comes up while it is gone, the focus returns. The game must carry on as if nothing had
// happened, and a single Esc must then end it.
TEST(Focus, AltTabAwayAndBackKeepsPlayGoingAndOneEscQuits) {
    struct End {
        std::int32_t scrollY, mapRow, playerX;
        int presents;
    };
    auto play = [](bool altTab) {
        Harness h;
        Game& g = h.g();
        g.WaitMs = 0; // every pass is a frame
        g.GameMode = 1;
        if (altTab) {
            h.tk.At(3, KeyDown(vk::Menu));
            h.tk.At(4, InputEvent{EventKind::FocusLost});
            h.tk.At(5, KeyUp(vk::Menu));
            h.tk.At(6, InputEvent{EventKind::FocusGained});
        }
        h.tk.At(7, KeyDown(vk::Left));
        h.tk.At(30, KeyDown(vk::Escape));
        h.tk.StopAtPresent(200); // a game held by its menu bar would run into this
        EXPECT_THROW(PlayGame(g), ProcessEnded);
        EXPECT_EQ(readFile(h.dir / "VARO.INI"), "[V ARO]\r\nWEI=0\r\nHISCORE=1000\r\nSE=True\r\n");
        return End{g.ScrollY, g.MapRow, g.PlayerX, h.tk.presents};
    };
    End plain = play(false);
    End switched = play(true);
    EXPECT_EQ(switched.presents, plain.presents);
    EXPECT_EQ(switched.scrollY, plain.scrollY);
    EXPECT_EQ(switched.mapRow, plain.mapRow);
    EXPECT_EQ(switched.playerX, plain.playerX);
    EXPECT_LT(plain.playerX, 112) << "the ship answered the keys";
}

TEST(MenuThroughThePump, ItemsFireAndEscStaysInTheMenu) {
    Harness h(varo::test::BlockText);
    Game& g = h.g();
    g.GameMode = 1;
    // A menu that never closed would hold the pump forever; stop it instead.
    h.tk.StopAtPresent(h.tk.presents + 200);

    // File, then its first item: the Opening command.
    h.tk.Push(MouseDown(20, 9));
    h.tk.Push(MouseUp(20, 9));
    h.tk.Push(MouseDown(30, 30));
    h.tk.Push(MouseUp(30, 30));
    g.loop->DoEvents();
    EXPECT_EQ(g.GameMode, 0);
    EXPECT_FALSE(MenuIsActive(g.form.menu));

    // Options, a click on the disabled joystick item, then Esc twice: nothing fires, nothing
    // reaches the game's key handler (which would end the process on Esc).
    ASSERT_FALSE(FindMenuItem(g.form.menu, MenuId::mnuUseJoy)->enabled);
    h.tk.Push(MouseDown(100, 9));
    h.tk.Push(MouseUp(100, 9));
    h.tk.Push(MouseDown(100, 76));
    h.tk.Push(MouseUp(100, 76));
    h.tk.Push(KeyDown(vk::Escape));
    h.tk.Push(KeyDown(vk::Escape));
    EXPECT_NO_THROW(g.loop->DoEvents());
    EXPECT_FALSE(MenuIsActive(g.form.menu));
    EXPECT_FALSE(MenuChecked(g.form, MenuId::mnuUseJoy));
    EXPECT_TRUE(MenuChecked(g.form, MenuId::mnuOpSe));

    // While a menu is open the game holds still but the 100 ms timer keeps running.
    h.tk.SetSystemKey(vk::Left, true);
    g.LeftHeld = false;
    h.tk.Push(MouseDown(20, 9));
    h.tk.At(h.tk.presents + 5, KeyDown(vk::Escape));
    h.tk.At(h.tk.presents + 5, KeyDown(vk::Escape));
    std::uint32_t before = h.tk.now;
    g.loop->DoEvents();
    EXPECT_GE(h.tk.now - before, 300u);
    EXPECT_TRUE(g.LeftHeld);
}

// The toolkit hears while the menu holds the presses, so that a window manager is not asked to
// move the window for a press on a drop-down that lies over the playfield.
TEST(MenuThroughThePump, TheToolkitKnowsWhileTheMenuIsActive) {
    struct Case {
        const char* what;
        std::vector<InputEvent> opening;
        int escapes; // that close it all
    };
    const Case cases[] = {
        {"a drop-down opened by mouse", {MouseDown(20, 9), MouseUp(20, 9)}, 2},
        {"the bar made active by F10", {KeyDown(vk::F10), KeyUp(vk::F10)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(varo::test::BlockText);
        Game& g = h.g();
        for (const InputEvent& ev : c.opening) h.tk.Push(ev);
        h.tk.StopAtPresent(h.tk.presents + 3);
        EXPECT_THROW(g.loop->DoEvents(), HeadlessStop);
        ASSERT_TRUE(MenuIsActive(g.form.menu));
        EXPECT_TRUE(h.tk.menuActive);

        h.tk.StopAtPresent(-1);
        for (int i = 0; i < c.escapes; ++i) h.tk.Push(KeyDown(vk::Escape));
        g.loop->DoEvents();
        EXPECT_FALSE(MenuIsActive(g.form.menu));
        EXPECT_FALSE(h.tk.menuActive);
        EXPECT_EQ(h.tk.menuActivations, 1);
    }
}

namespace {

enum class Screen { Title, Play };
enum class Outcome { Stopped, Returned, Ended };

// What the keyboard sends for one press: the letter alone, or Alt held around it.
std::vector<InputEvent> press(int key, bool alt) {
    if (!alt) return {KeyDown(key), KeyUp(key)};
    return {KeyDown(vk::Menu), AltKey(key), KeyUp(key), KeyUp(vk::Menu)};
}

} // namespace

// The access letters open menus only with Alt (or after F10, or Alt pressed alone), on the title
// and in play, through the real loops and pump. A menu opened by a plain letter would hold the
// game still, and the letters of the items would fire without any menu open.
TEST(MenuThroughThePump, AccessLettersNeedAltOrAnActiveBar) {
    struct Case {
        const char* what;
        std::vector<std::vector<InputEvent>> presses;
        std::optional<MenuId> fired; // the command the keys run, if any
        bool open;                   // a menu is still open at the end
    };
    const std::vector<InputEvent> f10 = {KeyDown(vk::F10), KeyUp(vk::F10)};
    const std::vector<InputEvent> altAlone = {KeyDown(vk::Menu), KeyUp(vk::Menu)};
    const Case cases[] = {
        {"F", {press('F', false)}, {}, false},
        {"O", {press('O', false)}, {}, false},
        {"N", {press('N', false)}, {}, false},
        {"E", {press('E', false)}, {}, false},
        {"S", {press('S', false)}, {}, false},
        {"Alt+N", {press('N', true)}, {}, false},
        {"Alt+E", {press('E', true)}, {}, false},
        {"Alt+S", {press('S', true)}, {}, false},
        {"Alt+F", {press('F', true)}, {}, true},
        {"Alt+O", {press('O', true)}, {}, true},
        {"Alt+F N", {press('F', true), press('N', false)}, MenuId::mnuNew, false},
        {"Alt+F E", {press('F', true), press('E', false)}, MenuId::mnuEnd, false},
        {"Alt+O S", {press('O', true), press('S', false)}, MenuId::mnuOpSe, false},
        {"Alt+O N: no such item there", {press('O', true), press('N', false)}, {}, true},
        {"F10", {f10}, {}, true},
        {"F10 F N", {f10, press('F', false), press('N', false)}, MenuId::mnuNew, false},
        {"F10 O S", {f10, press('O', false), press('S', false)}, MenuId::mnuOpSe, false},
        {"Alt, then F E", {altAlone, press('F', false), press('E', false)}, MenuId::mnuEnd, false},
        {"Alt, then O S", {altAlone, press('O', false), press('S', false)}, MenuId::mnuOpSe, false},
    };
    for (Screen screen : {Screen::Title, Screen::Play})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (screen == Screen::Title ? "title: " : "play: ") << c.what);
            Harness h(varo::test::BlockText);
            Game& g = h.g();
            const int at = 3;
            for (const auto& keys : c.presses)
                for (const InputEvent& ev : keys) h.tk.At(at, ev);
            h.tk.StopAtPresent(at + 20);
            Outcome outcome = Outcome::Returned;
            try {
                if (screen == Screen::Title) {
                    TitleScreen(g);
                } else {
                    g.GameMode = 1;
                    PlayGame(g);
                }
            } catch (const HeadlessStop&) {
                outcome = Outcome::Stopped;
            } catch (const ProcessEnded&) {
                outcome = Outcome::Ended;
            }
            const int mode = screen == Screen::Title ? 0 : 1;
            if (c.fired == MenuId::mnuEnd) {
                EXPECT_EQ(outcome, Outcome::Ended);
                continue;
            }
            // Opening in play ends the game; on the title it changes nothing.
            bool leaves = c.fired == MenuId::mnuNew && screen == Screen::Play;
            EXPECT_EQ(outcome, leaves ? Outcome::Returned : Outcome::Stopped);
            EXPECT_EQ(g.GameMode, c.fired == MenuId::mnuNew ? 0 : mode);
            EXPECT_EQ(MenuChecked(g.form, MenuId::mnuOpSe), c.fired != MenuId::mnuOpSe);
            EXPECT_EQ(MenuIsActive(g.form.menu), c.open);
        }
}
