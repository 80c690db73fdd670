#include "shell/profile.h"

#include <gtest/gtest.h>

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

// Runs fn in a forked child and returns what it returned, or nothing when the child could not set
// itself up (exit 77). Limits and identity changes made in the child never reach the test process.
std::optional<std::string> inChild(
    const std::function<std::string()>& fn,
    const std::function<bool()>& setup = [] { return true; }) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!setup()) _exit(77);
        std::string out = fn();
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// Root ignores permission bits, so a permission test drops to an ordinary user first.
bool dropRoot() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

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
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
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

// ---- Reading ----

TEST_F(ProfileTest, ReadsIntegersAsThePlatformParsesThem) {
    const struct {
        std::string line;
        std::uint32_t expected;
    } cases[] = {
        {"WEI=45", 45},
        {"WEI=+7", 7},
        {"WEI=-1", 4294967295u},
        {"WEI=12abc", 12},
        {"WEI=abc", 0},
        {"WEI=0x1F", 31},
        {"WEI=0X1F", 0},
        {"WEI=0o17", 15},
        {"WEI=0b1012", 5},
        {"WEI=-0x10", 0xFFFFFFF0u},
        {"WEI=4294967297", 1},
        {"WEI=0xFFFFFFFF", 4294967295u},
        {"WEI==5", 0},
        {"WEI=--5", 0},
        {"WEI=0x", 0},
        {"WEI=\"45\"", 45},
        {"WEI=\x01\x02 9", 9},
        {"WEI = 5 ; fast", 5},
        // Only 29 characters of the text count: the trailing 2 is cut off.
        {"WEI=" + std::string(28, '0') + "12", 1},
        {"WEI=", 30},
        {"WEI=   ", 30},
        {"WEI=\"\"", 30},
        {"WEI", 30},
        {"OTHER=5", 30},
    };
    for (const auto& c : cases) {
        put("[V ARO]\r\n" + c.line + "\r\n");
        EXPECT_EQ(readInt("WEI"), c.expected) << c.line;
    }
    EXPECT_EQ(readInt("WEI", -5), 0xFFFFFFFBu) << "a negative default wraps like a value";
}

TEST_F(ProfileTest, ReadsStringsTrimmedUnquotedAndCut) {
    const struct {
        std::string line;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {"SE=\"True\"", 256, "True"},
        {"SE='True'", 256, "True"},
        {"SE=\"True'", 256, "\"True'"},
        {"SE=\"", 256, "\""},
        {"SE=\"\"", 256, ""},
        {"SE=", 256, ""},
        {"SE", 256, "<default>"},
        {"SE=5 ; fast", 256, "5 ; fast"},
        {"SE = a = b", 256, "a = b"},
        {"SE=\t True \v\f\x1A", 256, "True"},
        {"SE=Tr\0ue"s, 256, "Tr"},
        {"SE=TrueTrue", 5, "True"},
        {"SE=True", 1, ""},
        {"SE=True", 0, ""},
        {"OTHER=1", 4, "<de"},
    };
    for (const auto& c : cases) {
        put("[V ARO]\r\n" + c.line + "\r\n");
        EXPECT_EQ(readString("SE", c.size), c.expected) << c.line << " size " << c.size;
    }
}

TEST_F(ProfileTest, FindsOnlyTheFirstMatchingSectionAndKey) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[v aro]\r\nwei=5\r\n", "5"},
        {"\t[ V ARO ]\t\r\n  WEI  =  5  \r\n", "5"},
        {"[V ARO] ; note\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n;WEI=7\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\nWEI=5 ; fast\r\n", "5 ; fast"},
        {"[OTHER]\r\nWEI=7\r\n[V ARO]\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n[\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n[V ARO\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\nX=1\r\n[V ARO]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\nWEI\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\n[OTHER]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\nWEIX=5\r\n", "<default>"},
        {"WEI=5\r\n[V ARO]\r\n", "<default>"},
        {"[]\r\nWEI=5\r\n", "<default>"},
        {"[[V ARO]]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO] x]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO\r\nWEI=5\r\n", "<default>"},
    };
    for (const auto& c : cases) {
        put(c.text);
        EXPECT_EQ(readString("WEI"), c.expected) << c.text;
    }
}

TEST_F(ProfileTest, ParsesEveryLineEndAndTheByteOrderMark) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CRLF", "[V ARO]\r\nWEI=5\r\nSE=False\r\n"},
        {"LF", "[V ARO]\nWEI=5\nSE=False\n"},
        {"CR", "[V ARO]\rWEI=5\rSE=False\r"},
        {"mixed runs", "[V ARO]\n\r\r\nWEI=5\r\r\n\n\nSE=False"},
        {"no final line end", "[V ARO]\r\nWEI=5\r\nSE=False"},
        {"byte-order mark", std::string(kBom) + "[V ARO]\r\nWEI=5\r\nSE=False\r\n"},
        {"end-of-file mark", "[V ARO]\r\nWEI=5\r\nSE=False\r\n\x1A"},
        {"end-of-file mark on the value", "[V ARO]\r\nWEI=5\r\nSE=False\x1A"},
    };
    for (const auto& c : cases) {
        put(c.text);
        EXPECT_EQ(readInt("WEI"), 5u) << c.name;
        EXPECT_EQ(readString("SE"), "False") << c.name;
    }
}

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

TEST_F(ProfileTest, EditsInPlaceAndKeepsEveryOtherByte) {
    const std::string before = std::string(kBom) +
                               "; VARO settings\n[Keys]\nWEI=99\n\n"
                               "[V ARO]\n; wait in ms\nwei = 16 ; fast\nColour=blue\nSE\n\n"
                               "[Other]\nHISCORE=5\n";
    const std::string after = std::string(kBom) +
                              "; VARO settings\n[Keys]\nWEI=99\n\n"
                              "[V ARO]\n; wait in ms\nwei = 30\nColour=blue\nSE=False\n"
                              "HISCORE=1000\r\n\n"
                              "[Other]\nHISCORE=5\n";
    put(before);
    EXPECT_EQ(save({{"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "False"}}), "");
    EXPECT_EQ(bytes(path_), after);
}

TEST_F(ProfileTest, PlacesNewKeysAndSections) {
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"after the last non-blank line", "[V ARO]\nWEI=5\n\n\n[X]\nA=1\n",
         "[V ARO]\nWEI=5\nSE=True\r\n\n\n[X]\nA=1\n"},
        {"after a closing comment", "[V ARO]\nWEI=5\n; end\n\n",
         "[V ARO]\nWEI=5\n; end\nSE=True\r\n\n"},
        {"after a last line without line end", "[V ARO]\r\nWEI=5",
         "[V ARO]\r\nWEI=5\r\nSE=True\r\n"},
        {"after a lone header", "[V ARO]", "[V ARO]\r\nSE=True\r\n"},
        {"into the first matching section", "[V ARO]\nA=1\n[V ARO]\nSE=False\n",
         "[V ARO]\nA=1\nSE=True\r\n[V ARO]\nSE=False\n"},
        {"over the first of duplicate keys", "[V ARO]\nSE=1\nSE=2\n", "[V ARO]\nSE=True\nSE=2\n"},
        {"into an empty value", "[V ARO]\nSE=\n", "[V ARO]\nSE=True\n"},
        {"after a bare key", "[V ARO]\r\n SE \r\n", "[V ARO]\r\n SE=True \r\n"},
        {"new section after a final line end", "[X]\nA=1\n", "[X]\nA=1\n[V ARO]\r\nSE=True\r\n"},
        {"new section after a file without one", "[X]\nA=1", "[X]\nA=1\r\n[V ARO]\r\nSE=True\r\n"},
        {"new section, key only before any header", "SE=False\n",
         "SE=False\n[V ARO]\r\nSE=True\r\n"},
        {"new section after a byte-order mark", std::string(kBom),
         std::string(kBom) + "[V ARO]\r\nSE=True\r\n"},
    };
    for (const auto& c : cases) {
        put(c.before);
        EXPECT_EQ(save({{"SE", "True"}}), "") << c.name;
        EXPECT_EQ(bytes(path_), c.after) << c.name;
        EXPECT_EQ(readString("SE"), "True") << c.name;
    }
}

TEST_F(ProfileTest, WritingTheSameValuesAgainChangesNothing) {
    const std::string handEdited = "[V ARO]\nWEI = 30\n\n;x\nHISCORE=1000\nSE=True";
    put(handEdited);
    EXPECT_EQ(save(kGameValues), "");
    EXPECT_EQ(bytes(path_), handEdited);

    fs::remove(path_);
    ASSERT_EQ(save(kGameValues), "");
    const std::string first = bytes(path_);
    ASSERT_EQ(save(kGameValues), "");
    EXPECT_EQ(bytes(path_), first);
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
    const struct {
        const char* name;
        std::function<std::string()> prepare; // returns the path to save to
        Values values;
        std::string reason;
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
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string path = c.prepare();
        const auto names = listing();
        const bool regular = fs::is_regular_file(path);
        EXPECT_EQ(varo::WriteProfileValues(kSection, c.values, path), c.reason) << c.name;
        EXPECT_EQ(listing(), names) << c.name;
        if (regular) {
            EXPECT_EQ(bytes(path), old) << c.name;
        }
    }
}

TEST_F(ProfileTest, FailsOnAReadOnlyFile) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    put(old);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder stays writable, so only the file's own protection can stop the rename.
    fs::permissions(dir_, fs::perms::all);
    const auto names = listing();
    auto result = inChild(
        [&] {
            bool written = varo::WritePrivateProfileStringA(kSection, "WEI", "30", path_);
            return (written ? "written:"s : "refused:"s) + save(kGameValues);
        },
        dropRoot);
    if (!result) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
    EXPECT_EQ(*result, "refused:Permission denied");
    EXPECT_EQ(bytes(path_), old);
    EXPECT_EQ(listing(), names);
}

TEST_F(ProfileTest, FailsInAReadOnlyFolder) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    put(old);
    fs::permissions(path_, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                               ~fs::perms::others_exec);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const auto names = listing();
    auto result = inChild([&] { return save(kGameValues); }, dropRoot);
    if (!result) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
    EXPECT_EQ(*result, "Permission denied");
    EXPECT_EQ(bytes(path_), old);
    EXPECT_EQ(listing(), names);
}

TEST_F(ProfileTest, FailsOnAFullDisk) {
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    put(old);
    const auto names = listing();
    auto result = inChild(
        [&] {
            return save({{"WEI", "30"}, {"SE", std::string(200, 'x')}});
        },
        [] {
            // The file-size limit stands in for a full disk; its signal would kill the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64, 64};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "File too large");
    EXPECT_EQ(bytes(path_), old);
    EXPECT_EQ(listing(), names);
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

// ---- Hostile files: no crash or hang, defaults where nothing can be read, and saving works ----

TEST_F(ProfileTest, SurvivesHostileFiles) {
    std::mt19937 random(1);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string duplicates = "[V ARO]\r\nWEI=7\r\n";
    for (int i = 0; i < 100000; ++i) duplicates += "WEI=9\r\n";

    const struct {
        const char* name;
        std::string text;
        std::uint32_t wei, hiscore;
        std::string se;
    } cases[] = {
        {"empty", "", 30, 1000, "True"},
        {"byte-order mark only", std::string(kBom), 30, 1000, "True"},
        {"random bytes", noise, 30, 1000, "True"},
        {"NUL bytes", "\0WEI=1\r\n[V ARO]\r\nW\0EI=2\r\nWEI=4\0 2\r\nSE=Fa\0lse\r\n"s, 4, 1000,
         "Fa"},
        {"10 MB line", "[V ARO]\r\nSE=" + std::string(10 << 20, 'x'), 30, 1000,
         std::string(255, 'x')},
        {"a million blank lines", "[V ARO]" + std::string(1000000, '\n') + "WEI=5", 5, 1000,
         "True"},
        {"100,000 duplicate keys", duplicates, 7, 1000, "True"},
        {"bracket junk", "[\r\n[]\r\n[[V ARO]]\r\n[V ARO\r\nWEI=1\r\n", 30, 1000, "True"},
        {"equals junk", "[V ARO]\r\n=\r\n==\r\nWEI==5\r\nHISCORE=--5\r\nSE=0x\r\n", 0, 0, "0x"},
        {"quote junk", "[V ARO]\r\nWEI=\"\r\nHISCORE='12'\r\nSE=\"True'\r\n", 0, 12, "\"True'"},
    };
    const Values saved = {{"WEI", "45"}, {"HISCORE", "123456"}, {"SE", "False"}};
    for (const auto& c : cases) {
        put(c.text);
        EXPECT_EQ(readInt("WEI"), c.wei) << c.name;
        EXPECT_EQ(readInt("HISCORE", 1000), c.hiscore) << c.name;
        EXPECT_EQ(varo::GetPrivateProfileStringA(kSection, "SE", "True", 256, path_), c.se)
            << c.name;

        ASSERT_EQ(save(saved), "") << c.name;
        EXPECT_EQ(readInt("WEI"), 45u) << c.name;
        EXPECT_EQ(readInt("HISCORE"), 123456u) << c.name;
        EXPECT_EQ(readString("SE"), "False") << c.name;
    }
}

// ---- Text to boolean ----

TEST(ParseBooleanText, ConvertsAsTheOldRuntimeDid) {
    const struct {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"True", true},
        {"true", true},
        {"TRUE", true},
        {" True ", true},
        {"False", false},
        {"fAlSe", false},
        {"1", true},
        {"-1", true},
        {"2", true},
        {"0", false},
        {" 0 ", false},
        {"+0", false},
        {"0.5", true},
        {"0.0", false},
        {"1e3", true},
        {"0e3", false},
        {"&H10", true},
        {"&h0", false},
        {"&O7", true},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"on", std::nullopt},
        {"garbage", std::nullopt},
        {"1x", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"Truee", std::nullopt},
        {"&H", std::nullopt},
        {"&HG", std::nullopt},
        {"&O8", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(varo::ParseBooleanText(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
