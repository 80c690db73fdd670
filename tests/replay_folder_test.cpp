// The replays folder: names that copies saving at once never share, a rotation that no clock can
// turn against new games, the sweep of what killed saves left, and the folder guarded as VARO.INI
// is (a planted link, a relative home).

#include "replay/folder.h"
#include "replay/format.h"
#include "shell/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

fs::path freshDir(const std::string& name) {
    std::random_device random;
    fs::path dir;
    do {
        dir = fs::temp_directory_path() / ("varo-replays-" + std::to_string(getpid()) + "-" + name +
                                           "-" + std::to_string(random() % 1000000));
    } while (!fs::create_directory(dir));
    return dir;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The contents of the recordings in the folder, sorted.
std::vector<std::string> gamesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".varo-replay") out.push_back(readFile(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

// A whole recording whose end names the score, as the recorder writes one.
std::string recording(std::int64_t score) {
    ReplayHeader header;
    header.gameVersion = "1.0.0";
    header.platform = "linux";
    header.state = {1, 2, 3};
    ReplayWriter w(header);
    ReplayRecord r;
    r.kind = ReplayRecord::Kind::End;
    r.score = score;
    w.Add(r);
    return w.Finish();
}

constexpr std::time_t kNow = 1'800'000'000; // 2027-01-15

TEST(ReplayNames, TheCounterBetweenTheTimeAndTheScore) {
    EXPECT_EQ(ReplayFileName(kNow, 42, 1885), "20270115-080000-000042-1885.varo-replay");
    EXPECT_EQ(ReplayFileName(kNow, 1234567, 0), "20270115-080000-1234567-0.varo-replay");
    struct Case {
        const char* name;
        bool game;
        std::uint64_t counter;
        std::int64_t score;
    };
    const Case cases[] = {
        {"20270115-080000-000042-1885.varo-replay", true, 42, 1885},
        {"20270115-080000-1234567-0.varo-replay", true, 1234567, 0},
        // The names of the games saved before there was a counter: older than any counted one.
        {"20261221-153012-00-1885.varo-replay", true, 0, 1885},
        {"20991231-235959-07-5000.varo-replay", true, 0, 5000},
        {"20270115-080000-0042-1885.varo-replay", false, 0, 0},
        {"20270115-080000-000042-.varo-replay", false, 0, 0},
        {"20270115-080000-000042-12x.varo-replay", false, 0, 0},
        {"2027011-080000-000042-1.varo-replay", false, 0, 0},
        {"20270115-080000-9999999999999999-1.varo-replay", false, 0, 0},
        {"notes.txt", false, 0, 0},
        {".20270115-080000-000042-1885.varo-replay.tmp-7-0", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = ParseReplayName(c.name);
        ASSERT_EQ(n.has_value(), c.game);
        if (!n) continue;
        EXPECT_EQ(n->counter, c.counter);
        EXPECT_EQ(n->score, c.score);
    }
}

// Copies that end their games in the same second with the same score, in processes of their
// own: every recording is kept, under a name of its own, and none replaces a file of another.
// Also when they all save without the lock, which a copy stuck in its save holds: they then
// race for the same counter.
TEST(ReplayFolder, CopiesSavingAtOnceKeepEveryGame) {
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "the lock held by a stuck copy" : "under the lock");
        fs::path dir = freshDir("copies");
        writeFile(dir / ReplayFileName(kNow, 1, 0), "a file already there");
        FileOps ops = SystemFileOps();
        FileHandle held = -1;
        if (stuck) {
            ASSERT_FALSE(ops.openLock((dir / ".varo-replays.lock").string(), held));
            ASSERT_FALSE(ops.tryLock(held));
        }
        ops.lockWait = std::chrono::milliseconds(100);
        constexpr int kCopies = 8;
        std::vector<pid_t> children;
        for (int i = 0; i < kCopies; ++i) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ops.pid = getpid();
                _exit(SaveReplay(dir.string(), recording(i), 0, kNow, ops).empty() ? 1 : 0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        if (stuck) ops.closeLock(held);
        std::vector<std::string> want = {"a file already there"};
        for (int i = 0; i < kCopies; ++i) want.push_back(recording(i));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(gamesIn(dir), want);
        fs::remove_all(dir);
    }
}

// The rotation keeps the last kReplaysKept games by the folder's save counter, whatever their
// names' times say, and the best besides; the game just saved is always among them.
TEST(ReplayFolder, NoClockTurnsTheRotationAgainstNewGames) {
    struct Case {
        const char* name;
        std::vector<std::string> planted; // before the new games
        std::time_t first, step;          // the clock at the new games
    };
    std::vector<std::string> future, counted;
    for (int i = 10; i < 30; ++i) {
        future.push_back("20991231-2359" + std::to_string(i) + "-00-5000.varo-replay");
        counted.push_back(ReplayFileName(4'000'000'000 + i, 100 + i, 50));
    }
    const Case cases[] = {
        {"twenty games of the old names dated in the future", future, kNow, 1},
        {"twenty counted games dated in the future", counted, kNow, 1},
        {"a clock set back between games", {}, kNow, -3600},
        {"a clock that stands still", {}, kNow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = freshDir("clock");
        for (const std::string& name : c.planted) writeFile(dir / name, "planted");
        std::vector<std::string> saved;
        for (int i = 0; i < 25; ++i) {
            std::string path = SaveReplay(dir.string(), "game " + std::to_string(i),
                                          i == 2 ? 9000 : 1, c.first + i * c.step);
            ASSERT_FALSE(path.empty());
            EXPECT_TRUE(fs::exists(path)) << "the game just saved was removed";
            saved.push_back("game " + std::to_string(i));
        }
        std::vector<std::string> want(saved.end() - kReplaysKept, saved.end());
        want.push_back("game 2"); // the best
        std::sort(want.begin(), want.end());
        EXPECT_EQ(gamesIn(dir), want);
        fs::remove_all(dir);
    }

    // A counter planted near the end of the range is passed over, not counted on from.
    fs::path dir = freshDir("counter");
    writeFile(dir / ReplayFileName(kNow, 999'999'999'999'999, 50), "planted");
    const std::string path = SaveReplay(dir.string(), "game", 1, kNow);
    EXPECT_EQ(fs::path(path).filename(), ReplayFileName(kNow, 1, 1));
    fs::remove_all(dir);
}

// What killed saves leave, of this naming and of the one before: swept by the next save that
// holds the folder's lock, and a temporary file that holds a whole recording kept as a game;
// a save that waited for the lock in vain sweeps nothing.
TEST(ReplayFolder, TheNextSaveSweepsWhatKilledSavesLeft) {
    fs::path dir = freshDir("orphans");
    const std::string cut = recording(7).substr(0, 20), whole = recording(7495);
    const std::vector<std::pair<std::string, std::string>> orphans = {
        {".20270101-000000-00-10.varo-replay.lock", ""},
        {".20270101-000000-00-10.varo-replay.tmp-4000000-0", cut},
        {".20270101-000001-00-7495.varo-replay.tmp-4000001-0", whole},
        {".20270115-080000-000003-7.varo-replay.tmp-12-3", cut},
    };
    const std::vector<std::string> mine = {".hidden-notes", ".x.varo-replay.tmp-1-x",
                                           "notes.varo-replay.lock"};
    for (const auto& [name, bytes] : orphans) writeFile(dir / name, bytes);
    for (const std::string& name : mine) writeFile(dir / name, "mine");

    // Held as a copy stuck in its save would hold it: nothing is swept.
    FileOps ops = SystemFileOps();
    FileHandle held = -1;
    ASSERT_FALSE(ops.openLock((dir / ".varo-replays.lock").string(), held));
    ASSERT_FALSE(ops.tryLock(held));
    FileOps waiting = SystemFileOps();
    waiting.lockWait = std::chrono::milliseconds(50);
    ASSERT_FALSE(SaveReplay(dir.string(), recording(1), 1, kNow, waiting).empty());
    for (const auto& [name, bytes] : orphans) EXPECT_TRUE(fs::exists(dir / name)) << name;
    ops.closeLock(held);

    ASSERT_FALSE(SaveReplay(dir.string(), recording(2), 2, kNow).empty());
    std::vector<std::string> dotted,
        want = {".hidden-notes", ".varo-replays.lock", ".x.varo-replay.tmp-1-x"};
    std::sort(want.begin(), want.end());
    for (const std::string& name : namesIn(dir))
        if (name.starts_with('.')) dotted.push_back(name);
    EXPECT_EQ(dotted, want) << "only the lock and what is not ours are left";
    std::vector<std::string> games = {recording(1), recording(2), whole};
    std::sort(games.begin(), games.end());
    EXPECT_EQ(gamesIn(dir), games);
    fs::remove_all(dir);
}

// The rename that puts a recording in place never replaces a file: a name that is taken stays as
// it was, and so does the file that was to go there.
TEST(ReplayFolder, PlacingAFileNeverReplacesOne) {
    const fs::path dir = freshDir("place");
    const FileOps ops = SystemFileOps();
    std::ofstream(dir / "new", std::ios::binary) << "new";
    std::ofstream(dir / "taken", std::ios::binary) << "old";
    auto text = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(ops.place((dir / "new").string(), (dir / "taken").string()), std::errc::file_exists);
    EXPECT_EQ(text("taken"), "old");
    EXPECT_EQ(text("new"), "new");
    EXPECT_FALSE(ops.place((dir / "new").string(), (dir / "free").string()));
    EXPECT_EQ(text("free"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
    fs::remove_all(dir);
}

// A link in a game folder that others can write, which another user made: the folder is refused
// as VARO.INI is, and the folder it names is neither written nor rotated. A link of one's own is
// followed.
TEST(ReplayFolder, ALinkPlantedInASharedGameFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
    fs::path game = freshDir("shared"), victim = freshDir("victim");
    fs::permissions(game, fs::perms::all);
    for (int i = 10; i < 32; ++i)
        writeFile(victim / ("202601" + std::to_string(i) + "-000000-00-100.varo-replay"), "mine");
    const std::vector<std::string> before = namesIn(victim);
    fs::create_directory_symlink(victim, game / "replays");
    ASSERT_EQ(lchown((game / "replays").c_str(), 65534, 65534), 0);
    const std::string folder = (game / "replays").string();
    EXPECT_NE(PrepareReplayFolder(folder).find("symbolic link"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveReplay(folder, recording(1), 1, kNow), "");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
    EXPECT_EQ(namesIn(victim), before);

    ASSERT_EQ(lchown((game / "replays").c_str(), 0, 0), 0);
    EXPECT_EQ(PrepareReplayFolder(folder), "");
    EXPECT_FALSE(SaveReplay(folder, recording(1), 1, kNow).empty());
    const std::vector<std::string> games = gamesIn(victim);
    EXPECT_EQ(std::count(games.begin(), games.end(), recording(1)), 1)
        << "a link of one's own is followed";
    fs::remove_all(game);
    fs::remove_all(victim);
}

// A relative HOME or XDG_STATE_HOME is no place at all, as the XDG rules say, rather than one in
// whatever folder the game was started from; with no home, the reason names no empty folder.
TEST(ReplayFolder, ARelativeHomeIsNoPlace) {
    struct Case {
        const char* home;
        const char* state;
        const char* dir;
    };
    const Case cases[] = {
        {"/home/p", nullptr, "/home/p/.local/state/varo"},
        {"/home/p", "/state", "/state/varo"},
        {"/home/p", "state", "/home/p/.local/state/varo"},
        {"relhome", nullptr, ""},
        {"relhome", "state", ""},
        {nullptr, nullptr, ""},
        {"", nullptr, ""},
    };
    const char* home = std::getenv("HOME");
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string savedHome = home ? home : "", savedState = state ? state : "";
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(none)") + " " +
                     (c.state ? c.state : "(none)"));
        set("HOME", c.home);
        set("XDG_STATE_HOME", c.state);
        EXPECT_EQ(ReplayStateDir(), c.dir);
    }
    set("HOME", home ? savedHome.c_str() : nullptr);
    set("XDG_STATE_HOME", state ? savedState.c_str() : nullptr);
    const std::string why = PrepareReplayFolder("");
    EXPECT_NE(why.find("HOME"), std::string::npos) << why;
}

} // namespace
} // namespace varo
