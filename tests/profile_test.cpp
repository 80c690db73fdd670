#include "shell/profile.h"

#include "child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Values = std::vector<std::pair<std::string, std::string>>;

const std::string kSection = "V ARO";
const Values kGameValues = {{"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "True"}};
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kLock = ".VARO.INI.lock";

// Root ignores permission bits, so a permission test drops to an ordinary user first.
bool dropRoot() { return geteuid() != 0 || varo::test::BecomeNobody(); }

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varo-profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "VARO.INI").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    void put(std::string_view bytes) { put(path_, bytes); }
    static void put(const std::string& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    }
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The folder's names, but for the lock files that saves leave (".NAME.lock", which their
    // own test checks).
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (!name.starts_with('.') || !name.ends_with(".lock")) names.insert(name);
        }
        return names;
    }
    std::uint32_t readInt(std::string_view key, int def = 30) const {
        return varo::GetPrivateProfileIntA(kSection, key, def, path_);
    }
    std::string readString(std::string_view key, std::size_t size = 256) const {
        return varo::GetPrivateProfileStringA(kSection, key, "<default>", size, path_);
    }
    std::string save(const Values& values) const {
        return varo::WriteProfileValues(kSection, values, path_);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ProfileTest, MissingOrUnreadableFileGivesDefaults) {
    EXPECT_EQ(readInt("WEI"), 30u);
    EXPECT_EQ(readString("SE"), "<default>");

    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    EXPECT_EQ(readInt("WEI"), 30u) << "a FIFO must neither block nor be read";
    fs::remove(path_);
    fs::create_directory(path_);
    EXPECT_EQ(readString("SE"), "<default>");
}

// ---- Writing ----

TEST_F(ProfileTest, CreatesAFreshFileInCrlfForm) {
    EXPECT_EQ(save(kGameValues), "");
    EXPECT_EQ(bytes(path_), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
    EXPECT_EQ(readInt("WEI"), 30u);
    EXPECT_EQ(readInt("HISCORE"), 1000u);
    EXPECT_EQ(readString("SE"), "True");
}

TEST_F(ProfileTest, WritesOneKeyThroughThePlatformCall) {
    EXPECT_TRUE(varo::WritePrivateProfileStringA(kSection, "HISCORE", "-5", path_));
    EXPECT_EQ(bytes(path_), "[V ARO]\r\nHISCORE=-5\r\n");
    EXPECT_EQ(readInt("HISCORE"), 0xFFFFFFFBu);
}

TEST_F(ProfileTest, KeepsPermissionsAndFollowsSymbolicLinks) {
    put("[V ARO]\nWEI=5\n");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(save(kGameValues), "");
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::create_directory(dir_ / "real");
    const std::string target = (dir_ / "real" / "settings.ini").string();
    put(target, "[V ARO]\nWEI=5\n");
    fs::remove(path_);
    fs::create_symlink("real/settings.ini", path_);
    ASSERT_EQ(save(kGameValues), "");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(bytes(target), "[V ARO]\nWEI=30\nHISCORE=1000\r\nSE=True\r\n");

    // A dangling link is a first run: the file is created where the link points.
    fs::remove(target);
    ASSERT_EQ(save(kGameValues), "");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(bytes(target), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
}

// ---- Failures: the old file stays byte-identical and no temporary file is left ----

TEST_F(ProfileTest, RefusesWhatCannotBeWrittenSafely) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    const auto oldFile = [&](fs::perms file, fs::perms folder) {
        return [&, file, folder] {
            put(path_, old);
            fs::permissions(path_, file);
            fs::permissions(dir_, folder);
            return path_;
        };
    };
    constexpr fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms noExec =
        fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec;
    constexpr fs::perms readOnlyFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Where the save runs: here, or for a fault of the system's in a child as an ordinary user
    // (root ignores permission bits) or with a file-size limit standing in for a full disk.
    enum class In { Here, User, FullDisk };
    const auto setUp = [](In in) {
        if (in == In::User) return dropRoot();
        // The limit's signal would kill the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    const struct {
        const char* name;
        std::function<std::string()> prepare; // returns the path to save to
        Values values;
        std::string reason;
        In in = In::Here;
        bool oneKey = false; // the one-key call is refused too
    } cases[] = {
        {"directory",
         [this] {
             fs::create_directory(path_);
             return path_;
         },
         kGameValues, "Not a regular file"},
        {"FIFO",
         [this] {
             mkfifo(path_.c_str(), 0600);
             return path_;
         },
         kGameValues, "Not a regular file"},
        {"link to a directory",
         [this] {
             fs::create_directory(dir_ / "sub");
             fs::create_symlink("sub", path_);
             return path_;
         },
         kGameValues, "Not a regular file"},
        {"missing folder", [this] { return (dir_ / "none" / "VARO.INI").string(); }, kGameValues,
         "No such file or directory"},
        {"line break in a value",
         [&] {
             put(path_, old);
             return path_;
         },
         {{"WEI", "1\r\n[X]"}},
         "Line break in value"},
        {"key that reads back as something else",
         [&] {
             put(path_, old);
             return path_;
         },
         {{"WEI", "30"}, {"A=B", "1"}},
         "Invalid key name"},
        // The folder stays writable, so only the file's own protection can stop the rename.
        {"read-only file", oldFile(readOnly, fs::perms::all), kGameValues, "Permission denied",
         In::User, true},
        {"read-only folder", oldFile(noExec, readOnlyFolder), kGameValues, "Permission denied",
         In::User},
        {"full disk",
         [&] {
             put(path_, old);
             return path_;
         },
         {{"WEI", "30"}, {"SE", std::string(200, 'x')}},
         "File too large",
         In::FullDisk},
    };
    std::vector<std::string> skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string path = c.prepare();
        const auto names = listing();
        const bool regular = fs::is_regular_file(path);
        const auto attempt = [&] {
            std::string got;
            if (c.oneKey && varo::WritePrivateProfileStringA(kSection, "WEI", "30", path))
                got = "the one key was written; ";
            return got + varo::WriteProfileValues(kSection, c.values, path);
        };
        const std::optional<std::string> got =
            c.in == In::Here ? attempt()
                             : varo::test::InChild(attempt, [&] { return setUp(c.in); });
        if (!got && c.in == In::User) {
            skipped.push_back(c.name);
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.reason);
        EXPECT_EQ(listing(), names);
        if (regular) {
            EXPECT_EQ(bytes(path), old);
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "running as root and cannot switch to an unprivileged user, so "
                     << skipped.size() << " cases did not run";
}

TEST_F(ProfileTest, ConcurrentSavesLeaveOneCompleteFile) {
    constexpr int kWriters = 4;
    std::set<std::string> complete;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) {
        const Values values = {{"WEI", std::to_string(w)},
                               {"HISCORE", std::to_string(w * 1000)},
                               {"SE", w % 2 ? "True" : "False"}};
        complete.insert("[V ARO]\r\nWEI=" + values[0].second + "\r\nHISCORE=" + values[1].second +
                        "\r\nSE=" + values[2].second + "\r\n");
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < 50; ++i)
                if (!save(values).empty()) _exit(1);
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    EXPECT_TRUE(complete.contains(bytes(path_))) << bytes(path_);
    EXPECT_EQ(listing(), std::set<std::string>{"VARO.INI"});
}

// ---- The save sequence, watched through the system operations ----

// The system's operations, each first recording its name and failing when it is the one chosen.
struct WatchedOps {
    std::vector<std::string> calls;
    std::string failAt;
    varo::FileOps ops = varo::SystemFileOps();

    WatchedOps() {
        const varo::FileOps real = ops;
        auto step = [this](std::string call) {
            const bool fail = call.starts_with(failAt + "(") && !failAt.empty();
            calls.push_back(std::move(call));
            return fail ? std::make_error_code(std::errc::io_error) : std::error_code();
        };
        ops.openLock = [=](const std::string& path, varo::FileHandle& handle) {
            if (auto err = step("openLock(" + path + ")")) return err;
            return real.openLock(path, handle);
        };
        ops.tryLock = [=](varo::FileHandle handle) {
            if (auto err = step("tryLock()")) return err;
            return real.tryLock(handle);
        };
        ops.closeLock = [=](varo::FileHandle handle) {
            step("closeLock()");
            real.closeLock(handle);
        };
        ops.readForUpdate = [=](const std::string& path, std::string& bytes,
                                varo::FileStatus& status) {
            if (auto err = step("readForUpdate(" + path + ")")) return err;
            return real.readForUpdate(path, bytes, status);
        };
        ops.create = [=](const std::string& path, const varo::FileStatus* like,
                         varo::FileHandle& handle) {
            if (auto err = step("create(" + path + ")")) return err;
            return real.create(path, like, handle);
        };
        ops.write = [=](varo::FileHandle handle, std::string_view data) {
            if (auto err = step("write(" + std::to_string(handle) + ")")) return err;
            return real.write(handle, data);
        };
        ops.sync = [=](varo::FileHandle handle) {
            if (auto err = step("sync(" + std::to_string(handle) + ")")) return err;
            return real.sync(handle);
        };
        ops.close = [=](varo::FileHandle handle) {
            // A failing close still releases the descriptor, as close(2) does.
            auto err = step("close(" + std::to_string(handle) + ")");
            auto closed = real.close(handle);
            return err ? err : closed;
        };
        ops.replace = [=](const std::string& from, const std::string& to) {
            if (auto err = step("replace(" + from + " -> " + to + ")")) return err;
            return real.replace(from, to);
        };
        ops.syncFolder = [=](const std::string& folder) {
            if (auto err = step("syncFolder(" + folder + ")")) return err;
            return real.syncFolder(folder);
        };
    }
};

TEST_F(ProfileTest, SaveWritesSyncsRenamesThenSyncsTheFolder) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    const std::string updated = "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n";
    auto saveWatched = [&](WatchedOps& w) {
        return varo::SaveProfile(
            path_, [](std::string& b) { return varo::SetProfileValues(b, kSection, kGameValues); },
            {}, w.ops);
    };

    put(old);
    const auto names = listing();
    WatchedOps w;
    ASSERT_EQ(saveWatched(w), "");
    EXPECT_EQ(bytes(path_), updated);
    EXPECT_EQ(listing(), names);
    ASSERT_EQ(w.calls.size(), 10u);
    // The temporary file lies in the same folder, so the rename cannot cross file systems.
    const std::string createCall = w.calls[3];
    const std::string temp = createCall.substr(7, createCall.size() - 8);
    EXPECT_EQ(fs::path(temp).parent_path(), dir_) << createCall;
    EXPECT_TRUE(fs::path(temp).filename().string().starts_with(".VARO.INI.tmp-")) << createCall;
    const std::string handle = w.calls[4].substr(6, w.calls[4].size() - 7);
    const std::string lock = "openLock(" + (dir_ / kLock).string() + ")";
    // The lock is held from the reading of the file to the rename.
    EXPECT_EQ(w.calls, (std::vector<std::string>{
                           lock,
                           "tryLock()",
                           "readForUpdate(" + path_ + ")",
                           "create(" + temp + ")",
                           "write(" + handle + ")",
                           "sync(" + handle + ")",
                           "close(" + handle + ")",
                           "replace(" + temp + " -> " + path_ + ")",
                           "syncFolder(" + dir_.string() + ")",
                           "closeLock()",
                       }));
    EXPECT_TRUE(fs::is_regular_file(dir_ / kLock));
    EXPECT_EQ(fs::file_size(dir_ / kLock), 0u);

    // Nothing to change: no new file at all.
    WatchedOps again;
    ASSERT_EQ(saveWatched(again), "");
    EXPECT_EQ(again.calls, (std::vector<std::string>{
                               lock, "tryLock()", "readForUpdate(" + path_ + ")", "closeLock()"}));

    // A failure before the rename keeps the old file and removes the temporary one.
    for (const char* step : {"create", "write", "sync", "close", "replace"}) {
        put(old);
        WatchedOps failing;
        failing.failAt = step;
        EXPECT_EQ(saveWatched(failing), "Input/output error") << step;
        EXPECT_EQ(bytes(path_), old) << step;
        EXPECT_EQ(listing(), names) << step;
        // The steps run in order up to the failing one; after it at most the file is closed, and
        // then the lock.
        std::vector<std::string> names;
        for (const std::string& call : failing.calls)
            names.push_back(call.substr(0, call.find('(')));
        const std::vector<std::string> order = {"openLock", "tryLock", "readForUpdate", "create",
                                                "write",    "sync",    "close",         "replace"};
        auto at = std::find(names.begin(), names.end(), step);
        ASSERT_NE(at, names.end()) << step;
        EXPECT_TRUE(std::equal(names.begin(), at + 1, order.begin())) << step;
        ASSERT_EQ(names.back(), "closeLock") << step;
        for (auto after = at + 1; after != names.end() - 1; ++after)
            EXPECT_EQ(*after, "close") << "after a failing " << step;
    }
    // After the rename the new file is complete and in place; a folder that cannot be synced
    // only weakens how it survives a power cut, so the save stands.
    put(old);
    WatchedOps folder;
    folder.failAt = "syncFolder";
    EXPECT_EQ(saveWatched(folder), "");
    EXPECT_EQ(bytes(path_), updated);
    EXPECT_EQ(listing(), names);
}

// ---- What a save keeps and cleans ----

TEST_F(ProfileTest, KeepsTheOwnerWhenRootSaves) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    // A player's folder with the player's file, and root saving into it.
    ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
    put("[V ARO]\r\nWEI=5\r\n");
    ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    ASSERT_EQ(save(kGameValues), "");
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(bytes(path_), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");

    // The owner can still save over it after root did.
    auto result = varo::test::InChild([&] { return save({{"WEI", "12"}}); }, dropRoot);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "");
    EXPECT_EQ(readInt("WEI"), 12u);

    // A first file in a player's folder is the player's too.
    fs::remove(path_);
    ASSERT_EQ(save(kGameValues), "");
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(ProfileTest, UnderTheLockRemovesEveryTemporaryFileOfItsNaming) {
    // Whatever process id a name holds, even this process's own or a live one's: no live save
    // can have a temporary file while another holds the lock.
    const std::string self = std::to_string(getpid());
    const std::string alive = std::to_string(getppid());
    put("[V ARO]\r\nWEI=5\r\n");
    const std::set<std::string> kept = {
        "VARO.INI",
        ".VARO.INI.tmp-1",     // not of our naming
        ".VARO.INI.tmp-1-",    //
        ".VARO.INI.tmp-1-0x",  //
        ".VARO.INI.tmp--1-0",  //
        ".VARO.INI.tmp-1--0",  //
        ".OTHER.INI.tmp-1-0",  // another file's
        "VARO.INI.tmp-1-0",    //
        ".VARO.INI.tmp-1-0.x", //
    };
    for (const std::string& name : kept)
        if (name != "VARO.INI") put((dir_ / name).string(), "x");
    for (const std::string& stale :
         std::vector<std::string>{".VARO.INI.tmp-" + alive + "-0", ".VARO.INI.tmp-" + self + "-0",
                                  ".VARO.INI.tmp-1-17", ".VARO.INI.tmp-99999999999-3"})
        put((dir_ / stale).string(), "[V ARO]\r\nWEI=");
    ASSERT_EQ(save({{"WEI", "6"}}), "");
    EXPECT_EQ(listing(), kept);
    EXPECT_EQ(readInt("WEI"), 6u);
}

TEST_F(ProfileTest, FollowsASymbolicLinkOnlyWhenNoOtherUserCanHavePlantedIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links and folders of another user";
    const std::string target = (dir_ / "target.ini").string();
    const std::string original = "[V ARO]\r\nWEI=5\r\n";
    const struct {
        const char* name;
        uid_t linkOwner, folderOwner;
        mode_t folderMode;
        bool followed;
    } cases[] = {
        {"our link in our folder", 0, 0, 0755, true},
        {"our link in a folder all may write", 0, 0, 01777, true},
        {"another's link in a folder only we may write", 65534, 0, 0755, true},
        {"another's link in a folder the group may write", 65534, 0, 0775, false},
        {"another's link in a sticky folder all may write", 65534, 0, 01777, false},
        {"another's link in that user's folder", 65534, 65534, 0755, false},
    };
    for (const auto& c : cases) {
        const fs::path folder = dir_ / "game";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const std::string link = (folder / "VARO.INI").string();
        put(target, original);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        const std::string result = varo::WriteProfileValues(kSection, kGameValues, link);
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_EQ(fs::read_symlink(link), target) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << c.name;
        if (c.followed) {
            EXPECT_EQ(result, "") << c.name;
            EXPECT_EQ(bytes(target), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n") << c.name;
        } else {
            EXPECT_EQ(result, "Refusing to follow a symbolic link that another user may have made")
                << c.name;
            EXPECT_EQ(bytes(target), original) << c.name;
        }
    }
}

TEST_F(ProfileTest, SavesIntoAUtf16FileInItsEncoding) {
    // "[V ARO]\r\nWEI=5\r\n" and a comment as an old editor saves "Unicode" text.
    auto utf16 = [](std::string_view ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) out += {c, '\0'};
        return out;
    };
    const std::string comment = "\x3B\x00\x20\x00\x2D\x8A\x9A\x5B\x0D\x00\x0A\x00"s;
    put(utf16("") + comment + utf16("[V ARO]\r\nWEI=5\r\n").substr(2));
    EXPECT_EQ(readInt("WEI"), 5u);
    ASSERT_EQ(save(kGameValues), "");
    EXPECT_EQ(bytes(path_),
              utf16("") + comment +
                  utf16("[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n").substr(2));
    EXPECT_EQ(readInt("HISCORE"), 1000u);
    EXPECT_EQ(readString("SE"), "True");
}

// ---- The lock that every save takes ----

namespace lock {

// The high-score rule of the game's own save: the file keeps the larger of its score and ours.
varo::ProfileEdit keepHigher(int score) {
    return [score](std::string& bytes) {
        const auto onFile = static_cast<std::int32_t>(
            varo::ProfileInt(bytes, kSection, "HISCORE", static_cast<std::int32_t>(score)));
        const Values values = {{"HISCORE", std::to_string(std::max(onFile, score))}};
        return varo::SetProfileValues(bytes, kSection, values);
    };
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (fds[0] >= 0) close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    void say(char c) const { (void)!write(fds[1], &c, 1); }
    // The next byte, or 0 when every writer has gone.
    char hear() const {
        char c = 0;
        return read(fds[0], &c, 1) == 1 ? c : 0;
    }
};

// Runs fn in a forked child; its exit code is fn's result (0 for a save that succeeded).
pid_t spawn(const std::function<int()>& fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The system's operations, with a save that stops at its rename until told to go on. Made in
// the process that saves, as they hold its pid.
varo::FileOps heldAtRename(const Pipe& atRename, const Pipe& goOn) {
    varo::FileOps ops = varo::SystemFileOps();
    ops.replace = [real = ops.replace, &atRename, &goOn](const std::string& from,
                                                         const std::string& to) {
        atRename.say('R');
        goOn.hear();
        return real(from, to);
    };
    return ops;
}

// The system's operations, saying once when the lock was found taken.
varo::FileOps tellingWhenKept(const Pipe& kept) {
    varo::FileOps ops = varo::SystemFileOps();
    ops.tryLock = [real = ops.tryLock, &kept, told = false](varo::FileHandle h) mutable {
        std::error_code err = real(h);
        if (err && !told) kept.say('K');
        told = told || err;
        return err;
    };
    return ops;
}

// In a child: makes a new PID namespace and runs fn as its first process (pid 1), or with
// `pidAtLeast` as one a few pids later. Returns fn's result, or 77 when no namespace can be made.
int inNewPidNamespace(const std::function<int()>& fn, int pidAtLeast = 1) {
    if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return 77;
    pid_t first = fork();
    if (first == 0) {
        if (pidAtLeast <= 1) _exit(fn());
        // Pids in a namespace count up from 1: children that end at once use up the ones below.
        for (;;) {
            pid_t next = spawn([&] { return getpid() >= pidAtLeast ? fn() : 0; });
            int code = exitCode(next);
            if (next < 0 || next >= pidAtLeast) _exit(code);
        }
    }
    return exitCode(first);
}

} // namespace lock

// Two copies ending together: the one with the lower score reads the old file and is held at
// its rename. Without the lock the other would save its higher score meanwhile, and the held
// rename would put the lower one over it.
TEST_F(ProfileTest, AHeldSaveKeepsTheOtherWaitingSoTheHigherScoreStays) {
    put("[V ARO]\r\nHISCORE=100\r\n");
    lock::Pipe atRename, goOn;
    pid_t low = lock::spawn([&] {
        return varo::SaveProfile(path_, lock::keepHigher(300), {},
                                 lock::heldAtRename(atRename, goOn))
                       .empty()
                   ? 0
                   : 1;
    });
    atRename.closeWrite();
    ASSERT_EQ(atRename.hear(), 'R');

    // Made after the first save started, so that only the second one can write to it.
    lock::Pipe kept;
    pid_t high = lock::spawn([&] {
        return varo::SaveProfile(path_, lock::keepHigher(500), {}, lock::tellingWhenKept(kept))
                       .empty()
                   ? 0
                   : 1;
    });
    kept.closeWrite();
    // The higher save must be waiting for the lock, not done.
    EXPECT_EQ(kept.hear(), 'K') << "the second save did not wait for the first";
    goOn.say('G');
    EXPECT_EQ(lock::exitCode(low), 0);
    EXPECT_EQ(lock::exitCode(high), 0);
    EXPECT_EQ(readInt("HISCORE"), 500u);
    EXPECT_EQ(listing(), std::set<std::string>{"VARO.INI"});
}

TEST_F(ProfileTest, ALockThatCannotBeHadDelaysTheSaveOnlyBriefly) {
    const std::string live = (dir_ / ".VARO.INI.tmp-1-0").string();
    const struct {
        const char* name;
        std::function<void(varo::FileOps&)> prepare;
        std::string why;
    } cases[] = {
        {"another copy stopped in its save",
         [](varo::FileOps& ops) { ops.lockWait = std::chrono::milliseconds(100); },
         "another process held " + (dir_ / kLock).string() + " for longer than 100 ms"},
        {"a file system without locks",
         [](varo::FileOps& ops) {
             ops.tryLock = [](varo::FileHandle) {
                 return std::make_error_code(std::errc::no_lock_available);
             };
         },
         "could not lock " + (dir_ / kLock).string() + " (No locks available)"},
        {"a folder in the lock's place",
         [this](varo::FileOps&) {
             fs::remove(dir_ / kLock);
             fs::create_directory(dir_ / kLock);
         },
         "could not open the lock " + (dir_ / kLock).string() + " (Is a directory)"},
    };
    // Held by this process through a descriptor of its own, as another copy would hold it.
    varo::FileOps system = varo::SystemFileOps();
    varo::FileHandle holder = -1;
    ASSERT_FALSE(system.openLock((dir_ / kLock).string(), holder));
    ASSERT_FALSE(system.tryLock(holder));
    for (const auto& c : cases) {
        put("[V ARO]\r\nHISCORE=100\r\n");
        // What a save that holds the lock may be writing: not to be swept by one without it.
        put(live, "[V ARO]\r\n");
        varo::FileOps ops = varo::SystemFileOps();
        c.prepare(ops);
        std::string why;
        EXPECT_EQ(varo::SaveProfile(path_, lock::keepHigher(700), {}, ops, &why), "") << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(readInt("HISCORE"), 700u) << c.name;
        EXPECT_TRUE(fs::exists(live)) << c.name;
    }
    system.closeLock(holder);
}

// Copies in two PID namespaces (two sandboxes, or two machines sharing a home folder) see each
// other's process ids as free: a sweep must never take a live save's temporary file.
TEST_F(ProfileTest, ASaveInAnotherPidNamespaceKeepsALiveSavesFile) {
    put("[V ARO]\r\nHISCORE=100\r\n");
    lock::Pipe atRename, goOn;
    // Pid 5 in its own namespace; in the other one there is only pid 1.
    pid_t first = lock::spawn([&] {
        return lock::inNewPidNamespace(
            [&] {
                return varo::SaveProfile(path_, lock::keepHigher(300), {},
                                         lock::heldAtRename(atRename, goOn))
                               .empty()
                           ? 0
                           : 1;
            },
            5);
    });
    atRename.closeWrite();
    if (atRename.hear() != 'R') {
        int code = lock::exitCode(first);
        if (code == 77) GTEST_SKIP() << "no new PID namespace here (needs root or user namespaces)";
        FAIL() << "the first save never reached its rename: " << code;
    }
    // Made after the first save started, so that only the second one can write to it.
    lock::Pipe kept;
    pid_t second = lock::spawn([&] {
        return lock::inNewPidNamespace([&] {
            return varo::SaveProfile(path_, lock::keepHigher(500), {}, lock::tellingWhenKept(kept))
                           .empty()
                       ? 0
                       : 1;
        });
    });
    kept.closeWrite();
    EXPECT_EQ(kept.hear(), 'K') << "the second save did not wait for the first";
    goOn.say('G');
    EXPECT_EQ(lock::exitCode(first), 0) << "the first save lost its temporary file";
    EXPECT_EQ(lock::exitCode(second), 0);
    EXPECT_EQ(readInt("HISCORE"), 500u);
    EXPECT_EQ(listing(), std::set<std::string>{"VARO.INI"});
}

// A sandbox where the game is always pid 1: every killed save leaves a temporary file with the
// same process id, the one the next save has. They are swept all the same.
TEST_F(ProfileTest, SavesKilledInAFixedPidSandboxLeaveNothingBehind) {
    put("[V ARO]\r\nHISCORE=100\r\n");
    // Each save's operations are made in its own process, which knows its own pid.
    auto killedAtRename = [] {
        varo::FileOps ops = varo::SystemFileOps();
        ops.replace = [](const std::string&, const std::string&) -> std::error_code { _exit(9); };
        return ops;
    };
    for (int round = 0; round < 120; ++round) {
        int code = lock::exitCode(lock::spawn([&] {
            return lock::inNewPidNamespace([&] {
                if (getpid() != 1) return 8;
                return varo::SaveProfile(path_, lock::keepHigher(200 + round), {}, killedAtRename())
                               .empty()
                           ? 0
                           : 1;
            });
        }));
        if (code == 77) GTEST_SKIP() << "no new PID namespace here (needs root or user namespaces)";
        ASSERT_EQ(code, 9) << "round " << round;
    }
    EXPECT_EQ(listing().size(), 2u) << "one killed save's file at most";
    int code = lock::exitCode(lock::spawn([&] {
        return lock::inNewPidNamespace(
            [&] { return varo::SaveProfile(path_, lock::keepHigher(900)).empty() ? 0 : 1; });
    }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readInt("HISCORE"), 900u);
    EXPECT_EQ(listing(), std::set<std::string>{"VARO.INI"});
}

} // namespace
