// Menu commands, the exit path, the settings file as the game uses it, dragging, and the menu
// bar and the focus as play meets them through the pump.

#include "child.h"
#include "harness.h"

#include "game/hits.h"
#include "game/play.h"
#include "game/screens.h"
#include "shell/commands.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

TEST(Settings, LoadsValuesAndKeepsEverythingElseOnSave) {
    Harness h;
    const std::string edited = "; my settings\n[Other]\nWEI=99\n\n[v aro]\nHISCORE = 25000\n"
                               "WEI=12\nSE=false\nColour=blue\n";
    writeFile(h.dir / "VARO.INI", edited);
    Game& g = h.g();
    LoadSettings(g);
    EXPECT_EQ(g.WaitMs, 12);
    EXPECT_EQ(g.HiScore, 25000);
    EXPECT_EQ(g.form.LabelHISCORE.caption, "25000");
    EXPECT_FALSE(MenuChecked(g.form, MenuId::mnuOpSe));

    g.HiScore = 30000;
    EXPECT_THROW(ExitPath(g), ProcessEnded);
    // Only the values change; the hand-written spacing around "=" stays as it was.
    EXPECT_EQ(readFile(h.dir / "VARO.INI"),
              "; my settings\n[Other]\nWEI=99\n\n[v aro]\nHISCORE = 30000\n"
              "WEI=12\nSE=False\nColour=blue\n");
}

TEST(Settings, ValuesTheOldConversionRejectedKeepTheirDefaults) {
    struct Case {
        const char* file;
        int wait;
        std::int32_t hiscore;
        bool sound;
    };
    const Case cases[] = {
        {"", 30, 1000, true},
        {"[V ARO]\r\nWEI=40000\r\nSE=yes\r\n", 30, 1000, true},
        {"[V ARO]\r\nWEI=-40000\r\nSE=\r\n", 30, 1000, true},
        {"[V ARO]\r\nWEI=-5\r\nHISCORE=-1\r\nSE=0\r\n", -5, -1, false},
        {"[V ARO]\r\nWEI=0x10\r\nHISCORE=4294967297\r\nSE=TRUE\r\n", 16, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Harness h;
        writeFile(h.dir / "VARO.INI", c.file);
        LoadSettings(h.g());
        EXPECT_EQ(h.g().WaitMs, c.wait);
        EXPECT_EQ(h.g().HiScore, c.hiscore);
        EXPECT_EQ(MenuChecked(h.g().form, MenuId::mnuOpSe), c.sound);
    }
}

TEST(Settings, FailedSaveSaysWhyAndStillEnds) {
    {
        Harness h;
        // A folder where the file should be cannot be replaced, even by root.
        std::filesystem::create_directory(h.dir / "VARO.INI");
        testing::internal::CaptureStderr();
        EXPECT_THROW(ExitPath(h.g()), ProcessEnded);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find((h.dir / "VARO.INI").string()), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(std::filesystem::is_directory(h.dir / "VARO.INI"));
    }
    if (geteuid() != 0) return;
    // Another user's link in a folder all may write points at a file of the player's.
    Harness h;
    const std::string link = (h.dir / "VARO.INI").string();
    const std::filesystem::path target = h.dir / "precious";
    writeFile(target, "keep me\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(h.dir.c_str(), 01777), 0);
    testing::internal::CaptureStderr();
    EXPECT_THROW(ExitPath(h.g()), ProcessEnded);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(link), std::string::npos) << err;
    EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(readFile(target), "keep me\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// ---- Where the settings live ----

TEST(SettingsLocation, ChoosesWhereToReadAndWhereToSave) {
    const std::string exe = "/games/varo/";
    const std::string beside = exe + "VARO.INI";
    const std::string config = "/home/p/.config/varo/VARO.INI";
    struct Case {
        const char* name;
        bool installed, writable, configFileExists;
        const char* configDir;
        std::string read, save;
    };
    const Case cases[] = {
        {"portable copy", false, true, false, "/home/p/.config/varo", beside, beside},
        {"portable copy, a config file of another copy", false, true, true, "/home/p/.config/varo",
         beside, beside},
        {"read-only game folder, first run", false, false, false, "/home/p/.config/varo", beside,
         config},
        {"read-only game folder, saved before", false, false, true, "/home/p/.config/varo", config,
         config},
        {"installed, writable by whoever runs it", true, true, false, "/home/p/.config/varo",
         config, config},
        {"installed, read-only", true, false, true, "/home/p/.config/varo", config, config},
        {"installed, no home known", true, false, false, "", beside, beside},
        {"read-only game folder, no home known", false, false, false, "", beside, beside},
    };
    for (const Case& c : cases) {
        const SettingsFiles files =
            ChooseSettingsFiles({exe, c.installed, c.writable, c.configDir, c.configFileExists});
        EXPECT_EQ(files.read, c.read) << c.name;
        EXPECT_EQ(files.save, c.save) << c.name;
        EXPECT_EQ(files.other, "") << c.name;
    }
    // Both files there: the newer one is read, the other for its high score.
    struct Both {
        const char* name;
        bool installed, writable, configNewer;
        std::string read, save, other;
    };
    const Both both[] = {
        {"writable, the config file newer", false, true, true, config, beside, beside},
        {"writable, the file beside newer", false, true, false, beside, beside, config},
        {"read-only, the config file newer", false, false, true, config, config, beside},
        {"read-only, the file beside newer", false, false, false, beside, config, config},
        {"installed", true, false, false, config, config, ""},
    };
    for (const Both& c : both) {
        const SettingsFiles files = ChooseSettingsFiles(
            {exe, c.installed, c.writable, "/home/p/.config/varo", true, true, c.configNewer});
        EXPECT_EQ(files.read, c.read) << c.name;
        EXPECT_EQ(files.save, c.save) << c.name;
        EXPECT_EQ(files.other, c.other) << c.name;
    }
}

TEST(SettingsLocation, TheConfigFolderComesFromTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/varo"},
        {"/cfg/", "/home/p", "/cfg/varo"},
        {"relative/cfg", "/home/p", "/home/p/.config/varo"},
        {"", "/home/p", "/home/p/.config/varo"},
        {nullptr, "/home/p", "/home/p/.config/varo"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
        {nullptr, "relative/home", ""},
        {"relative/cfg", "relative/home", ""},
        {"relative/cfg", "/home/p", "/home/p/.config/varo"},
    };
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(SettingsConfigDir(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << ' ' << (c.home ? c.home : "(unset)");
    }
}

TEST(SettingsLocation, AnInstalledCopyIsKnownByTheMarkerTheInstallWrites) {
    ASSERT_FALSE(InstallMarker().empty()) << "the build has no install marker";
    Harness h;
    const std::filesystem::path bin = h.dir / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    const std::string exeDir = bin.string() + "/";
    setenv("XDG_CONFIG_HOME", (h.dir / "cfg").c_str(), 1);
    const std::string config = (h.dir / "cfg" / "varo" / "VARO.INI").string();

    // A build tree or an unpacked copy: beside the executable, as its folder can be written.
    EXPECT_EQ(SettingsFilesFor(exeDir).save, exeDir + "VARO.INI");
    const std::filesystem::path marker =
        std::filesystem::path(exeDir + std::string(InstallMarker())).lexically_normal();
    EXPECT_TRUE(marker.string().starts_with((h.dir / "prefix").string())) << marker;
    std::filesystem::create_directories(marker.parent_path());
    writeFile(marker, "installed\n");
    const SettingsFiles installed = SettingsFilesFor(exeDir);
    EXPECT_EQ(installed.read, config);
    EXPECT_EQ(installed.save, config);
    unsetenv("XDG_CONFIG_HOME");
}

namespace {

// Runs fn in a child process as the unprivileged user 65534 and returns its report; nothing when
// the child could not become that user or died.
std::optional<std::string> asPlayer(const std::function<std::string()>& fn) {
    return test::InChild(fn, test::BecomeNobody);
}

} // namespace

TEST(SettingsLocation, AReadOnlyGameFolderKeepsThePlayersSettings) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set up a folder the player cannot write";
    Harness h;
    const std::filesystem::path game = h.dir / "game", cfg = h.dir / "cfg";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(cfg);
    ASSERT_EQ(chown(cfg.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(h.dir.c_str(), 0755), 0);
    const std::string shipped = "[V ARO]\r\nWEI=20\r\nHISCORE=4321\r\nSE=False\r\nSCALE=2\r\n";
    writeFile(game / "VARO.INI", shipped);
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);

    // One run: the start-up and the exit path of a game whose folder the player cannot write.
    auto run = [&](std::int32_t score) {
        HeadlessToolkit tk;
        tk.exeDir = game.string() + "/";
        Game g(tk);
        StartUp(g);
        std::string seen = std::to_string(g.WaitMs) + " " + std::to_string(g.HiScore) + " " +
                           (MenuChecked(g.form, MenuId::mnuOpSe) ? "on" : "off");
        g.HiScore = score;
        try {
            ExitPath(g);
        } catch (const ProcessEnded&) {
        }
        return seen;
    };
    // The first run reads the file beside the game; its save goes to the config folder,
    // carrying the rest of that file along.
    auto first = asPlayer([&] { return run(5000); });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "20 4321 off");
    EXPECT_EQ(readFile(game / "VARO.INI"), shipped);
    EXPECT_EQ(readFile(cfg / "varo" / "VARO.INI"),
              "[V ARO]\r\nWEI=20\r\nHISCORE=5000\r\nSE=False\r\nSCALE=2\r\n");
    // A later run reads the newer copy.
    auto second = asPlayer([&] { return run(6000); });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, "20 5000 off");
    EXPECT_EQ(readFile(cfg / "varo" / "VARO.INI"),
              "[V ARO]\r\nWEI=20\r\nHISCORE=6000\r\nSE=False\r\nSCALE=2\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game), {}), 1);
    unsetenv("XDG_CONFIG_HOME");
}

// A game folder the player can write in one session but not in the next (a removable disk, a
// share mounted either way): sessions read-only, writable, read-only. Each session sees the
// highest score any of them saved, and the wait and sound option of the last one.
TEST(SettingsLocation, ReadOnlyThenWritableThenReadOnlyKeepsTheLatestAndTheHighest) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder the player cannot write";
    Harness h;
    const std::filesystem::path game = h.dir / "game", cfg = h.dir / "cfg";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(cfg);
    ASSERT_EQ(chown(cfg.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(game.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(h.dir.c_str(), 0755), 0);
    writeFile(game / "VARO.INI", "[V ARO]\r\nWEI=20\r\nHISCORE=4321\r\nSE=False\r\n");
    ASSERT_EQ(chown((game / "VARO.INI").c_str(), 65534, 65534), 0);
    // Shipped long ago.
    std::filesystem::last_write_time(
        game / "VARO.INI", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);

    auto session = [&](bool writable, std::int32_t score, bool toggleSound) {
        EXPECT_EQ(chmod(game.c_str(), writable ? 0755 : 0555), 0);
        return asPlayer([&] {
            HeadlessToolkit tk;
            tk.exeDir = game.string() + "/";
            Game g(tk);
            StartUp(g);
            std::string seen = std::to_string(g.WaitMs) + " " + std::to_string(g.HiScore) + " " +
                               (MenuChecked(g.form, MenuId::mnuOpSe) ? "on" : "off");
            g.HiScore = std::max(g.HiScore, score);
            if (toggleSound) mnuOpSe_Click(g);
            try {
                ExitPath(g);
            } catch (const ProcessEnded&) {
            }
            return seen;
        });
    };
    EXPECT_EQ(session(false, 5000, false), "20 4321 off");
    EXPECT_EQ(session(true, 6000, true), "20 5000 off");
    EXPECT_EQ(readFile(game / "VARO.INI"), "[V ARO]\r\nWEI=20\r\nHISCORE=6000\r\nSE=True\r\n");
    // The config folder's file is older now, and its score lower: neither hides the newer file.
    EXPECT_EQ(session(false, 0, false), "20 6000 on");
    EXPECT_EQ(readFile(cfg / "varo" / "VARO.INI"),
              "[V ARO]\r\nWEI=20\r\nHISCORE=6000\r\nSE=True\r\n");
    // And back in the writable folder, the config file being the newer.
    EXPECT_EQ(session(true, 0, false), "20 6000 on");
    chmod(game.c_str(), 0755);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(Settings, SavingCreatesOnlyTheConfigFolder) {
    Harness h;
    setenv("XDG_CONFIG_HOME", (h.dir / "cfg").c_str(), 1);
    // The game's folder was moved away while it ran: the save fails rather than make it again.
    h.g().SettingsPath = (h.dir / "moved" / "VARO.INI").string();
    testing::internal::CaptureStderr();
    SaveSettings(h.g());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(h.dir / "moved"));
    EXPECT_NE(err.find(h.g().SettingsPath), std::string::npos) << err;

    h.g().SettingsPath = (h.dir / "cfg" / "varo" / "VARO.INI").string();
    SaveSettings(h.g());
    EXPECT_EQ(readFile(h.dir / "cfg" / "varo" / "VARO.INI"),
              "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
    unsetenv("XDG_CONFIG_HOME");
}

// The config folder cannot be made: the line says why, not that the file's folder is missing.
TEST(Settings, AConfigFolderThatCannotBeMadeSaysWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder the player cannot write";
    Harness h;
    const std::filesystem::path locked = h.dir / "locked";
    std::filesystem::create_directories(locked);
    ASSERT_EQ(chmod(h.dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    setenv("XDG_CONFIG_HOME", locked.c_str(), 1);
    const std::string configDir = (locked / "varo").string();
    auto err = asPlayer([&] {
        h.g().SettingsPath = configDir + "/VARO.INI";
        testing::internal::CaptureStderr();
        SaveSettings(h.g());
        return testing::internal::GetCapturedStderr();
    });
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "varo: could not save the settings to " + configDir +
                        "/VARO.INI: cannot make " + configDir + ": Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(configDir));
}

TEST(Settings, ASaveNeverLowersTheHighScoreInTheFile) {
    struct Case {
        const char* file; // as another copy of the game left it meanwhile
        std::int32_t hiscore;
        const char* saved;
    };
    const Case cases[] = {
        {"[V ARO]\r\nWEI=5\r\nHISCORE=520\r\nSE=True\r\n", 0,
         "[V ARO]\r\nWEI=30\r\nHISCORE=520\r\nSE=False\r\n"},
        {"[V ARO]\r\nWEI=5\r\nHISCORE=520\r\nSE=True\r\n", 600,
         "[V ARO]\r\nWEI=30\r\nHISCORE=600\r\nSE=False\r\n"},
        {"[V ARO]\r\nHISCORE=-1\r\n", 5, "[V ARO]\r\nHISCORE=5\r\nWEI=30\r\nSE=False\r\n"},
        {"[V ARO]\r\nHISCORE=junk\r\n", -7, "[V ARO]\r\nHISCORE=0\r\nWEI=30\r\nSE=False\r\n"},
        {"[V ARO]\r\nHISCORE=0x7FFFFFFF\r\n", 9,
         "[V ARO]\r\nHISCORE=2147483647\r\nWEI=30\r\nSE=False\r\n"},
        {"", -7, "[V ARO]\r\nWEI=30\r\nHISCORE=-7\r\nSE=False\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Harness h;
        Game& g = h.g();
        mnuOpSe_Click(g);
        if (*c.file) writeFile(h.dir / "VARO.INI", c.file);
        g.HiScore = c.hiscore;
        SaveSettings(g);
        EXPECT_EQ(readFile(h.dir / "VARO.INI"), c.saved);
    }

    // Two copies started together: the one that ends last keeps the other's higher score.
    Harness first, second;
    second.g().SettingsPath = first.g().SettingsPath;
    first.g().HiScore = 520;
    second.g().HiScore = 0;
    EXPECT_THROW(ExitPath(first.g()), ProcessEnded);
    EXPECT_THROW(ExitPath(second.g()), ProcessEnded);
    EXPECT_EQ(readFile(first.dir / "VARO.INI"), "[V ARO]\r\nWEI=30\r\nHISCORE=520\r\nSE=True\r\n");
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

namespace {

// Ends the process with SIGKILL at the first pump of the game-over screen, as a killed game ends.
struct KilledAtGameOverToolkit : HeadlessToolkit {
    using HeadlessToolkit::HeadlessToolkit;
    const Game* game = nullptr;
    bool PollEvent(InputEvent& ev) override {
        if (game && game->GameMode == 2) raise(SIGKILL);
        return HeadlessToolkit::PollEvent(ev);
    }
};

// Puts an enemy shot on the ship of a game on its last life with no power left.
void LoseTheLastLife(Game& g) {
    ResetGame(g);
    g.GameMode = 1;
    g.Life = -1;
    g.Power = 0;
    g.EnemyShots[0] = ShotRec{static_cast<std::int16_t>(g.PlayerX + 16),
                              static_cast<std::int16_t>(g.PlayerY + 16),
                              0,
                              0,
                              0,
                              1};
}

} // namespace

TEST(Settings, ANewHighScoreIsSavedWhenTheGameEndsEvenIfTheProcessIsKilled) {
    // The file says WEI=5 while this run waits 30 ms: only a save changes that line.
    const std::string before = "; mine\r\n[V ARO]\r\nWEI=5\r\nHISCORE=1200\r\nSE=True\r\n";
    struct Case {
        std::int32_t score;
        bool saved;
    };
    for (Case c : {Case{1500, true}, Case{1200, false}, Case{900, false}}) {
        SCOPED_TRACE(c.score);
        Harness dir; // only its folder: the killed child never cleans up after itself
        const std::filesystem::path ini = dir.dir / "killed.ini";
        writeFile(ini, before);
        auto setUp = [&](Game& g, const std::filesystem::path& path) {
            g.SettingsPath = path.string();
            LoadSettings(g);
            g.WaitMs = 30;
            mnuOpSe_Click(g);
            g.Score = c.score;
            g.HiScore = std::max(g.HiScore, c.score);
        };
        std::optional<std::string> ran = test::InChild([&] {
            test::HarnessOf<KilledAtGameOverToolkit> h;
            setUp(h.g(), ini);
            LoseTheLastLife(h.g());
            h.tk.game = &h.game.operator*();
            CheckHits(h.g());
            return std::string("the game-over screen returned");
        });
        EXPECT_FALSE(ran.has_value()) << "the child should have died at the game-over screen";

        // What the exit path writes at that moment, from the same file.
        const std::filesystem::path exited = dir.dir / "exited.ini";
        writeFile(exited, before);
        Harness other;
        setUp(other.g(), exited);
        EXPECT_THROW(ExitPath(other.g()), ProcessEnded);
        if (c.saved) {
            EXPECT_EQ(readFile(ini), readFile(exited));
            EXPECT_EQ(readFile(ini), "; mine\r\n[V ARO]\r\nWEI=30\r\nHISCORE=1500\r\nSE=False\r\n");
        } else {
            EXPECT_EQ(readFile(ini), before);
        }
    }
}

TEST(Settings, ANewHighScoreIsSavedWhenF2EndsTheGame) {
    Harness h;
    Game& g = h.g();
    ResetGame(g);
    g.GameMode = 1;
    g.Score = g.HiScore = 4321;
    h.tk.Push(KeyDown(vk::F2));
    PlayGame(g);
    EXPECT_FALSE(std::filesystem::exists(g.SettingsPath)) << "nothing saved during play";
    g.loop->GameEnded();
    EXPECT_EQ(readFile(g.SettingsPath), "[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=True\r\n");
    // The next game that ends without beating it saves nothing more.
    std::filesystem::remove(g.SettingsPath);
    g.Score = 10;
    g.loop->GameEnded();
    EXPECT_FALSE(std::filesystem::exists(g.SettingsPath));
}
