// The form and the pump with a toolkit whose platform draws the menu bar itself: the menu is
// handed over before the window shows, follows the check marks, and a chosen item runs its
// command exactly as a click in the drawn menu does.

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/game.h"
#include "gfx/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace varo;

namespace {

struct NativeMenuToolkit : HeadlessToolkit {
    int menuUpdates = 0;
    bool menuBeforeShow = false;
    MenuBar lastMenu; // as the platform's menu shows it

    bool ShowNativeMenu(const MenuBar& bar) override {
        if (!shown) menuBeforeShow = true;
        ++menuUpdates;
        lastMenu = bar;
        return true;
    }
};

class NativeMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("varo-native-menu-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        game_ = std::make_unique<Game>(tk_);
        loop_ = std::make_unique<WindowLoop>(*game_);
        game_->SettingsPath = (dir_ / "VARO.INI").string();
        StartUp(*game_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Game& g() { return *game_; }

    NativeMenuToolkit tk_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowLoop> loop_;
    std::filesystem::path dir_;
};

const MenuItem& itemOf(const MenuBar& bar, MenuId id) { return *FindMenuItem(bar, id); }

} // namespace

TEST_F(NativeMenuTest, MenuGoesToThePlatformBeforeTheWindowShowsAndFollowsTheChecks) {
    ShowForm(g().form, tk_);
    EXPECT_TRUE(tk_.menuBeforeShow);
    EXPECT_TRUE(tk_.shown);
    EXPECT_TRUE(itemOf(tk_.lastMenu, MenuId::mnuOpSe).checked);
    // No joystick on the headless toolkit: the platform's menu shows the item disabled.
    EXPECT_FALSE(itemOf(tk_.lastMenu, MenuId::mnuUseJoy).enabled);

    int updates = tk_.menuUpdates;
    PresentWindow(g().form, tk_);
    EXPECT_EQ(tk_.menuUpdates, updates) << "an unchanged menu is not handed over again";

    SetMenuChecked(g().form, MenuId::mnuOpSe, false);
    PresentWindow(g().form, tk_);
    EXPECT_EQ(tk_.menuUpdates, updates + 1);
    EXPECT_FALSE(itemOf(tk_.lastMenu, MenuId::mnuOpSe).checked);

    // The game draws no menu bar of its own: its lines of the picture stay black.
    for (int y = 0; y < kMenuBarHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) ASSERT_EQ(tk_.picture.at(x, y), kBlack);
}

TEST_F(NativeMenuTest, ChosenItemsRunTheirCommands) {
    // File: Opening, separator, Exit. Options: sound, no wait, separator, joystick.
    g().GameMode = 1;
    tk_.Push(MenuCommand(0, 0));
    loop_->DoEvents();
    EXPECT_EQ(g().GameMode, 0);

    tk_.Push(MenuCommand(1, 0));
    tk_.Push(MenuCommand(1, 1));
    loop_->DoEvents();
    EXPECT_FALSE(MenuChecked(g().form, MenuId::mnuOpSe));
    EXPECT_TRUE(MenuChecked(g().form, MenuId::mnuOpSpeNo));
    EXPECT_EQ(g().WaitMs, 0);

    // A disabled item, a separator and a place that is no item do nothing.
    g().GameMode = 1;
    for (InputEvent ev : {MenuCommand(1, 3), MenuCommand(0, 1), MenuCommand(1, 2),
                          MenuCommand(2, 0), MenuCommand(0, 9), MenuCommand(-1, 0)})
        tk_.Push(ev);
    loop_->DoEvents();
    EXPECT_FALSE(MenuChecked(g().form, MenuId::mnuUseJoy));
    EXPECT_EQ(g().GameMode, 1);
    EXPECT_EQ(g().WaitMs, 0);

    tk_.Push(MenuCommand(0, 2));
    EXPECT_THROW(loop_->DoEvents(), ProcessEnded);
    EXPECT_TRUE(std::filesystem::exists(g().SettingsPath)) << "Exit saves the settings";
}
