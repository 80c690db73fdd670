// The settings file as the game keeps it: what it loads and saves, where it reads and saves it
// (beside the game, in the config folder, a read-only game folder), and the high score saved as a
// game ends.

#include "child.h"
#include "harness.h"

#include "game/hits.h"
#include "game/play.h"
#include "shell/commands.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <csignal>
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

} // namespace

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
        Harness dir; // only its folder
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
        // The killed child's own harness folder lies in this one, and goes with it.
        auto inThisFolder = [&] { return setenv("TMPDIR", dir.dir.c_str(), 1) == 0; };
        std::optional<std::string> ran = test::InChild(
            [&] {
                test::HarnessOf<KilledAtGameOverToolkit> h;
                setUp(h.g(), ini);
                LoseTheLastLife(h.g());
                h.tk.game = &h.game.operator*();
                CheckHits(h.g());
                return std::string("the game-over screen returned");
            },
            inThisFolder);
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
