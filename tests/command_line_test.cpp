// What the game makes of its arguments: a replay named bare or by --replay, the help, the
// version, and what it refuses.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <unistd.h>

namespace varo {
namespace {

namespace fs = std::filesystem;

// A scratch directory for one test, removed with everything in it when the object goes out of
// scope. A copy would remove the same directory a second time, so keep one object per directory.
struct Folder {
    fs::path dir;
    Folder() {
        std::random_device random;
        do {
            // create_directory returns false when the name is already taken, so the loop draws
            // another number and never adopts an existing directory. Other errors throw, which
            // keeps the loop from spinning.
            dir = fs::temp_directory_path() / ("varo-args-" + std::to_string(getpid()) + "-" +
                                               std::to_string(random() % 1000000));
        } while (!fs::create_directory(dir));
    }
    ~Folder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor, which would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// Builds an argv as main would get it. The program name goes in before any pointer is taken,
// because inserting moves the strings. The strings die on return, so the result must not point
// into them.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "varo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ABareFileIsAReplayAndAnythingElseIsRefused) {
    Folder f;
    const std::string game = f / "20270103-120000-00-4200.varo-replay";
    std::ofstream(game) << "VARO-RPL";
    const std::string odd = f / "no suffix, spaces";
    std::ofstream(odd) << "anything";
    fs::create_directory(f.dir / "replays");
#ifndef _WIN32
    // Nothing writes to this fifo, so opening it for reading would block. The case below needs it
    // refused for its kind, without waiting on it.
    ASSERT_EQ(mkfifo((f / "fifo").c_str(), 0600), 0);
#endif
    struct Case {
        std::vector<std::string> args;
        std::string replay;
        bool check, help, version;
        std::string error; // a part of it; empty when the arguments are good
    };
    // Order and combination matter here: a bad argument before --help is still an error, while
    // --help after a good replay leaves both set. A --replay with nothing after it is itself the
    // unexpected argument.
    const Case cases[] = {
        {{}, "", false, false, false, ""},
        {{game}, game, false, false, false, ""},
        // Whatever its name: the reader says what is wrong with a file that is not a replay.
        {{odd}, odd, false, false, false, ""},
        {{"--replay", game}, game, false, false, false, ""},
        {{"--replay", game, "--check"}, game, true, false, false, ""},
        {{game, "--check"}, game, true, false, false, ""},
        {{"--help"}, "", false, true, false, ""},
        {{"-h"}, "", false, true, false, ""},
        {{"--version"}, "", false, false, true, ""},
        {{"--replay", game, "--help"}, game, false, true, false, ""},
        {{f / "replays"}, "", false, false, false, "is a folder, not a replay file"},
        {{f / "missing.varo-replay"}, "", false, false, false, "there is no file"},
#ifndef _WIN32
        {{f / "fifo"}, "", false, false, false, "is not a regular file"},
#endif
        {{game, game}, "", false, false, false, "unexpected argument"},
        {{"--replay", game, game}, "", false, false, false, "unexpected argument"},
        {{"--replay"}, "", false, false, false, "unexpected argument \"--replay\""},
        {{"--check"}, "", false, false, false, "--check needs --replay FILE"},
        {{"--bogus"}, "", false, false, false, "unexpected argument \"--bogus\""},
        {{"-"}, "", false, false, false, "unexpected argument \"-\""},
        {{"--bogus", "--help"}, "", false, false, false, "unexpected argument \"--bogus\""},
        {{"--Help"}, "", false, false, false, "unexpected argument"},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& a : c.args) all += " " + a;
        SCOPED_TRACE("varo" + all);
        CommandLine args = parse(c.args);
        // For refused arguments only the message is compared; the other fields are left unchecked.
        if (c.error.empty()) {
            EXPECT_EQ(args.error, "");
            EXPECT_EQ(args.replay, c.replay);
            EXPECT_EQ(args.check, c.check);
            EXPECT_EQ(args.help, c.help);
            EXPECT_EQ(args.version, c.version);
        } else {
            EXPECT_NE(args.error.find(c.error), std::string::npos) << args.error;
        }
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionAndWhereThisCopyKeepsItsFiles) {
    const std::string help = HelpText("/home/p/.config/varo/VARO.INI", "/home/p/state/replays");
    // The newlines inside the parts pin each label to the start of a line. The one after VARO.INI
    // also demands that the path ends its line, whereas the space after the replay folder demands
    // more text behind it.
    for (const char* part :
         {"usage: varo [FILE | --replay FILE [--check] | --help | --version]\n",
          "  FILE, --replay FILE", "  --check", "  -h, --help", "  --version",
          "\nSettings: /home/p/.config/varo/VARO.INI\n", "\nReplays:  /home/p/state/replays "})
        EXPECT_NE(help.find(part), std::string::npos) << part << " is not in\n" << help;
    EXPECT_NE(HelpText("", "").find("Replays:  nowhere"), std::string::npos);
}

} // namespace
} // namespace varo
