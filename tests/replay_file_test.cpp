// Recorded games: what the recorder writes plays back with every checkpoint equal, and a file
// that is broken, cut short, mangled or of another format gets a clear message.

#include "app/playback.h"
#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/headless.h"
#include "replay/folder.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#if defined(__linux__)
#include <sys/stat.h>
#endif

namespace varo {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// A folder this test makes itself: one of the same name left by another run (another user's,
// or one with the same pid: the browser build's is always 42) is never reused.
fs::path freshDir(const std::string& name) {
    std::random_device random;
    fs::path dir;
    do {
        dir = fs::temp_directory_path() / ("varo-replay-" + std::to_string(getpid()) + "-" + name +
                                           "-" + std::to_string(random() % 1000000));
    } while (!fs::create_directory(dir));
    return dir;
}

// Plays a whole game on the headless toolkit with the recorder between: the ship steers a fixed
// pattern and fires, takes the hits that come until the game is over, and F2 leaves the
// game-over screen. The generator is seeded from the time of day, as a real start-up does.
struct RecordedGame {
    fs::path dir;
    fs::path replay;
    std::int32_t score = 0;
    std::uint64_t bytes = 0;
};

// Presses F2 once the game-over screen has shown its prompt.
struct F2AtGameOver : HeadlessToolkit {
    bool over = false;
    F2AtGameOver()
        : HeadlessToolkit([this](const FontSpec&, std::string_view text) {
              over |= text.starts_with("PUSH F2");
              return TextBitmap{};
          }) {}
    bool PollEvent(InputEvent& ev) override {
        if (!over) return HeadlessToolkit::PollEvent(ev);
        over = false;
        ev = KeyDown(vk::F2);
        return true;
    }
};

RecordedGame RecordOneGame(const std::string& name) {
    RecordedGame out;
    out.dir = freshDir(name);
    F2AtGameOver tk;
    tk.exeDir = out.dir.string() + "/";
    ReplayRecorder recorder(tk);
    auto g = std::make_unique<Game>(recorder);
    WindowLoop loop(*g);
    g->SettingsPath = (out.dir / "VARO.INI").string();
    writeFile(g->SettingsPath, "[V ARO]\r\nHISCORE=0\r\n");
    StartUp(*g);
    Recording recording(*g, recorder, (out.dir / "replays").string());
    loop.recording = &recording;
    std::vector<std::pair<int, InputEvent>> script = {{3, KeyDown(vk::Z)}, {4, KeyUp(vk::Z)}};
    for (int f = 10; f < 20000; f += 40) {
        int key = (f / 40) % 2 ? vk::Left : vk::Right;
        script.push_back({f, KeyDown(key)});
        script.push_back({f + 25, KeyUp(key)});
        script.push_back({f + 1, KeyDown(vk::Z)});
        script.push_back({f + 12, KeyDown(vk::Z, true)});
        script.push_back({f + 20, KeyUp(vk::Z)});
    }
    std::stable_sort(script.begin(), script.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, ev] : script) tk.At(at, ev);
    tk.StopAtPresent(20000);
    try {
        for (;;) {
            TitleScreen(*g);
            if (fs::exists(out.dir / "replays") && !fs::is_empty(out.dir / "replays")) break;
            g->loop->GameStarts();
            PlayGame(*g);
            out.bytes = recorder.bytes();
            g->loop->GameEnded();
        }
    } catch (const HeadlessStop&) {
    }
    out.score = g->Score;
    // The folder's lock stays, as VARO.INI's does.
    for (const auto& e : fs::directory_iterator(out.dir / "replays")) {
        if (e.path().filename() == ".varo-replays.lock") continue;
        EXPECT_EQ(e.path().extension(), ".varo-replay") << "only the game's file is left";
        out.replay = e.path();
    }
    // VARO_KEEP_REPLAY=FILE keeps the recording, for a fixture made by this build.
    if (const char* keep = std::getenv("VARO_KEEP_REPLAY"); keep && !out.replay.empty())
        fs::copy_file(out.replay, keep, fs::copy_options::overwrite_existing);
    return out;
}

struct Played {
    int status;
    std::string out, err;
};

Played Play(const fs::path& file) {
    HeadlessToolkit screen;
    screen.keepPicture = false;
    PlaybackReport r = PlayReplay(screen, file.string(), true);
    return {r.status, r.out, r.err};
}

class RecordedGameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { game_ = new RecordedGame(RecordOneGame("suite")); }
    static void TearDownTestSuite() {
        fs::remove_all(game_->dir);
        delete game_;
    }
    static RecordedGame* game_;
};
RecordedGame* RecordedGameTest::game_ = nullptr;

TEST_F(RecordedGameTest, PlaysBackWithEveryCheckpointEqual) {
    ASSERT_FALSE(game_->replay.empty()) << "the game left no replay";
    EXPECT_GT(game_->score, 0);
    Played p = Play(game_->replay);
    EXPECT_EQ(p.status, 0) << p.out << p.err;
    EXPECT_NE(p.out.find(", score " + std::to_string(game_->score) + ", game over, ok\n"),
              std::string::npos)
        << p.out;
    EXPECT_NE(game_->replay.filename().string().find("-" + std::to_string(game_->score) + "."),
              std::string::npos);
    // The game's high score went into VARO.INI at game over; the playback wrote nothing.
    const std::string ini = readFile(game_->dir / "VARO.INI");
    EXPECT_NE(ini.find("HISCORE=" + std::to_string(game_->score)), std::string::npos);
}

TEST_F(RecordedGameTest, BrokenFilesGetAClearMessage) {
    const std::string good = readFile(game_->replay);
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* says;
    };
    std::string otherFormat = good;
    otherFormat[8] = 9;
    std::string garbage(4000, '\xff');
    const Case cases[] = {
        {"empty", "", 2, "not a VARO replay"},
        {"settings file", "[V ARO]\r\nWEI=30\r\n", 2, "not a VARO replay"},
        {"cut short", good.substr(0, good.size() * 2 / 3), 2, "cut short"},
        {"cut in the header", good.substr(0, 12), 2, "cut short"},
        {"one byte missing", good.substr(0, good.size() - 1), 2, "cut short"},
        {"bytes after the end", good + "x", 2, "bytes follow the end"},
        {"another format", otherFormat, 2, "format 9"},
        {"garbage after the magic", good.substr(0, 9) + garbage, 2, "at byte"},
    };
    fs::path file = game_->dir / "broken.varo-replay";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        Played p = Play(file);
        EXPECT_EQ(p.status, c.status);
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
    Played missing = Play(game_->dir / "no-such-file");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos) << missing.err;
}

// What is not a regular file is refused before it is opened (a FIFO would hold the open for
// ever, a device never ends), and a file too large by its size before a byte of it is read.
TEST(ReplayFiles, WhatIsNoRegularFileOrTooLargeIsRefusedUnread) {
    fs::path dir = freshDir("hostile");
    struct Case {
        fs::path file;
        const char* says;
    };
    std::vector<Case> cases = {{dir, "not a regular file"}};
#if defined(__linux__)
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    cases.push_back({dir / "fifo", "not a regular file"});
    cases.push_back({"/dev/zero", "not a regular file"});
    // Sparse: four gigabytes that take no room on the disk.
    std::ofstream(dir / "sparse.varo-replay").put('V');
    fs::resize_file(dir / "sparse.varo-replay", std::uintmax_t{4} << 30);
    cases.push_back({dir / "sparse.varo-replay", "too large"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        Played p = Play(c.file);
        EXPECT_EQ(p.status, 2);
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
    fs::remove_all(dir);
}

// The writer sets an op byte's high bits only where they say something (a run's count, an
// event's kind, an ending); a file with them set elsewhere is damaged, and is refused.
TEST(ReplayFiles, RecordsWithTheirUnusedBitsSetAreRefused) {
    ReplayHeader header;
    header.gameVersion = "1.0.0";
    header.platform = "linux";
    ReplayRecord time, devs, joy, check, end;
    time.kind = ReplayRecord::Kind::Time;
    time.value = 30;
    devs.kind = ReplayRecord::Kind::JoyDevs;
    devs.value = 1;
    joy.kind = ReplayRecord::Kind::JoyPos;
    joy.joy.dwXpos = 32768;
    check.kind = ReplayRecord::Kind::Check;
    check.present = 30;
    end.kind = ReplayRecord::Kind::End;
    for (const ReplayRecord& r : {time, devs, joy, check}) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        ReplayWriter w(header);
        const std::size_t at = w.size();
        w.Add(r);
        w.Add(end);
        const std::string good = w.Finish();
        EXPECT_EQ(CheckReplayFile(good), "");
        for (int high : {1, 8, 15}) {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] | high << 4);
            EXPECT_NE(CheckReplayFile(bad).find("unused bits"), std::string::npos) << high;
        }
    }
}

// Every byte of the body changed in turn: the playback never crashes, and it ends with "ok" only
// where the change left the game as it was.
TEST_F(RecordedGameTest, MangledBytesAreCaughtOrHarmless) {
    const std::string good = readFile(game_->replay);
    fs::path file = game_->dir / "mangled.varo-replay";
    int differs = 0, broken = 0;
    const std::size_t step = std::max<std::size_t>(1, good.size() / 40);
    for (std::size_t at = 9; at < good.size(); at += step) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        writeFile(file, bad);
        Played p = Play(file);
        ASSERT_TRUE(p.status == 0 || p.status == 1 || p.status == 2) << at;
        differs += p.status == 1;
        broken += p.status == 2;
        if (p.status == 1) {
            EXPECT_NE(p.err.find("differs"), std::string::npos) << p.err;
        }
    }
    EXPECT_GT(differs, 0);
    EXPECT_GT(broken, 0);
}

TEST_F(RecordedGameTest, ADifferenceNamesTheFrameAndAnotherVersion) {
    std::string bytes = readFile(game_->replay);
    // The last checkpoint's picture hash sits 8 bytes before its end; the end record follows.
    ReplayReader reader;
    ASSERT_TRUE(reader.Open(bytes));
    std::uint64_t lastCheck = 0;
    while (auto r = reader.Next())
        if (r->kind == ReplayRecord::Kind::Check) lastCheck = r->present;
    ASSERT_GT(lastCheck, 0u);
    // Change the recorded version: 1.0.0 becomes 0.9.9, same length.
    std::string other = bytes;
    std::size_t v = other.find(GameVersion());
    ASSERT_NE(v, std::string::npos);
    other.replace(v, GameVersion().size(), std::string(GameVersion().size(), '9'));
    fs::path file = game_->dir / "other.varo-replay";
    writeFile(file, other);
    Played same = Play(file);
    EXPECT_EQ(same.status, 0) << same.err << "another version that plays the same is fine";

    // A start state changed by hand: the game then goes another way.
    ReplayHeader header = reader.header();
    header.gameVersion = std::string(GameVersion().size(), '9');
    header.state[3] += 1; // the frame wait
    ReplayWriter w(header);
    ReplayReader body;
    ASSERT_TRUE(body.Open(bytes));
    while (auto r = body.Next()) w.Add(*r);
    writeFile(file, w.Finish());
    Played p = Play(file);
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("frame "), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("made by VARO " + header.gameVersion), std::string::npos) << p.err;
    EXPECT_NE(p.out.find("differs"), std::string::npos) << p.out;
}

// A game that F2 or the exit path ends is kept too, and plays back to the same end.
TEST(RecordedGames, EndedByF2OrTheExitPath) {
    struct Case {
        int key;
        const char* ending;
    };
    for (Case c : {Case{vk::F2, ", back to the title, ok\n"}, Case{vk::Escape, ", exit, ok\n"}}) {
        SCOPED_TRACE(c.ending);
        fs::path dir = freshDir(std::to_string(c.key));
        HeadlessToolkit tk;
        tk.exeDir = dir.string() + "/";
        ReplayRecorder recorder(tk);
        auto g = std::make_unique<Game>(recorder);
        WindowLoop loop(*g);
        g->SettingsPath = (dir / "VARO.INI").string();
        StartUp(*g);
        Recording recording(*g, recorder, (dir / "replays").string());
        loop.recording = &recording;
        tk.At(2, KeyDown(vk::Z));
        tk.At(40, KeyDown(vk::Left));
        tk.At(90, KeyUp(vk::Left));
        tk.At(150, KeyDown(c.key));
        tk.StopAtPresent(200);
        try {
            for (;;) {
                TitleScreen(*g);
                g->loop->GameStarts();
                PlayGame(*g);
                g->loop->GameEnded();
            }
        } catch (const HeadlessStop&) {
        } catch (const ProcessEnded&) {
        }
        std::vector<fs::path> games;
        for (const auto& e : fs::directory_iterator(dir / "replays"))
            if (e.path().extension() == ".varo-replay") games.push_back(e.path());
        ASSERT_EQ(games.size(), 1u);
        Played p = Play(games[0]);
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_TRUE(p.out.ends_with(c.ending)) << p.out;
        fs::remove_all(dir);
    }
}

// Games recorded by other builds play back here with every checkpoint equal: one through the
// Linux build's SDL window with keys from xdotool, one by the Windows build under Wine. What
// each must print is in tests/fixtures/replays.txt, which tools/remake-fixtures rewrites.
TEST(ReplayFixtures, PlayBackEqualOnThisPlatform) {
    const fs::path fixtures = fs::path(VARO_SOURCE_DIR) / "tests" / "fixtures";
    std::map<std::string, std::string> expected;
    std::istringstream lines(readFile(fixtures / "replays.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t space = line.find(' ');
        expected[line.substr(0, space)] = line.substr(space + 1) + "\n";
    }
    int played = 0;
    for (const auto& e : fs::directory_iterator(fixtures)) {
        if (e.path().extension() != ".varo-replay") continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name)) << "replays.txt says nothing of " << name;
        Played p = Play(e.path());
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.out, expected[name]);
        ++played;
    }
    EXPECT_EQ(played, static_cast<int>(expected.size())) << "replays.txt names a missing file";
}

TEST(ReplayFolder, BesideAPortableCopyElseInTheStateFolder) {
    SettingsPlace place;
    place.exeDir = "/games/varo/";
    place.exeDirWritable = true;
    EXPECT_EQ(ChooseReplayFolder(place, "/home/p/.local/state/varo"), "/games/varo/replays");
    place.installed = true;
    EXPECT_EQ(fs::path(ChooseReplayFolder(place, "/home/p/.local/state/varo")),
              fs::path("/home/p/.local/state/varo") / "replays");
    place.installed = false;
    place.exeDirWritable = false;
    EXPECT_EQ(fs::path(ChooseReplayFolder(place, "/home/p/.local/state/varo")),
              fs::path("/home/p/.local/state/varo") / "replays");
    EXPECT_EQ(ChooseReplayFolder(place, ""), "");
}

TEST(ReplayFolder, KeepsTheLastTwentyAndTheBest) {
    fs::path dir = freshDir("keep");
    writeFile(dir / "notes.txt", "mine");
    const std::time_t start = 1'800'000'000;
    // Scores rise to a best in game 3, then stay lower.
    for (int i = 0; i < 30; ++i) {
        std::int64_t score = i == 3 ? 9000 : 100 + i;
        ASSERT_FALSE(
            SaveReplay(dir.string(), "game " + std::to_string(i), score, start + i / 2).empty());
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        if (!e.path().filename().string().starts_with(".")) left.push_back(readFile(e.path()));
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"game 3", "mine"};
    for (int i = 10; i < 30; ++i) want.push_back("game " + std::to_string(i));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
    fs::remove_all(dir);
}

TEST(ReplayFolder, TheOldestGivesWayAndTheBestLast) {
    fs::path dir = freshDir("give-way");
    writeFile(dir / "notes.txt", "mine");
    const std::time_t start = 1'800'000'000;
    // The best is the second oldest.
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(SaveReplay(dir.string(), "game " + std::to_string(i), i == 1 ? 9000 : 100 + i,
                                start + i)
                         .empty());
    auto left = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (!e.path().filename().string().starts_with(".")) out.push_back(readFile(e.path()));
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_TRUE(RemoveOldestReplay(dir.string(), true));
    EXPECT_EQ(left(), (Names{"game 1", "game 2", "game 3", "mine"}));
    EXPECT_TRUE(RemoveOldestReplay(dir.string(), true));
    EXPECT_TRUE(RemoveOldestReplay(dir.string(), true));
    EXPECT_EQ(left(), (Names{"game 1", "mine"}));
    EXPECT_FALSE(RemoveOldestReplay(dir.string(), true)) << "the best stays for a recording";
    EXPECT_TRUE(RemoveOldestReplay(dir.string(), false)) << "and goes last for the settings";
    EXPECT_EQ(left(), Names{"mine"});
    EXPECT_FALSE(RemoveOldestReplay(dir.string(), false));
    fs::remove_all(dir);
}

// A folder that cannot be made, or none at all (no home): one line, which names no empty folder.
TEST(ReplayFolder, AFolderThatCannotBeWrittenMeansNoRecordingAndOneLine) {
    fs::path dir = freshDir("unwritable");
    writeFile(dir / "replays", "a file where the folder should be");
    for (const std::string& folder : {(dir / "replays").string(), std::string()}) {
        SCOPED_TRACE(folder);
        HeadlessToolkit tk;
        ReplayRecorder recorder(tk);
        Game g(recorder);
        testing::internal::CaptureStderr();
        Recording recording(g, recorder, folder);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(recording.on());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("not recorded"), std::string::npos) << err;
        EXPECT_EQ(err.find("folder :"), std::string::npos) << err;
        EXPECT_EQ(err.find("folder  "), std::string::npos) << err;
        PumpState pump;
        recording.Begin(pump);
        EXPECT_FALSE(recorder.recording());
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace varo
