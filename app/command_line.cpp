/*
 * Turns the arguments into a CommandLine and produces the texts that answer it. ParseCommandLine
 * stops at the first help, version or error it meets, so a caller tests error, help and version
 * before it looks at check and replay. The report and print functions return the exit status for
 * main to pass on.
 */
#include "app/command_line.h"

#include "replay/recording.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace varo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: varo [FILE | --replay FILE [--check] | --help | --version]";

// Why a bare argument cannot be played, or nothing when it names a regular file. Through char8_t
// the name is UTF-8 on Windows too, as the rest of the game keeps paths.
std::string notAReplayFile(std::string_view arg) {
    const fs::path path(std::u8string(arg.begin(), arg.end()));
    std::error_code ec;
    // With an error_code a failed lookup gives a status to test instead of throwing. Symbolic
    // links are followed, so a link to a recording counts as a regular file.
    const fs::file_status st = fs::status(path, ec);
    std::string name = "\"";
    name.append(arg).push_back('"');
    if (fs::is_regular_file(st)) return {};
    // This must precede the folder test, because a lookup that failed outright also counts as not
    // existing.
    if (!fs::exists(st)) return "there is no file " + name;
    if (fs::is_directory(st)) return name + " is a folder, not a replay file";
    return name + " is not a regular file";
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine args;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            args.help = true;
            return args;
        }
        if (a == "--version") {
            args.version = true;
            return args;
        }
        // A --replay that comes last, or after a file is already set, falls through to the
        // unexpected-argument error. The name after it is taken as it stands, even one that begins
        // with a dash.
        if (a == "--replay" && i + 1 < argc && args.replay.empty()) {
            args.replay = argv[++i];
        } else if (a == "--check" && !args.check) {
            args.check = true;
        } else if (!a.empty() && a[0] != '-' && args.replay.empty()) {
            args.replay = a;
            // Only a bare argument is looked up here; a file given with --replay is first examined
            // when it is played.
            args.error = notAReplayFile(a);
        } else {
            args.error = "unexpected argument \"" + std::string(a) + "\"";
        }
        if (!args.error.empty()) return args;
    }
    // Tested after the loop because --check may stand before or after the file.
    if (args.check && args.replay.empty()) args.error = "--check needs --replay FILE";
    return args;
}

int ReportCommandLine(const CommandLine& args) {
    std::fprintf(stderr, "varo: %s\n%s\n", args.error.c_str(), kUsage);
    return 2;
}

std::string HelpText(const std::string& settingsFile, const std::string& replayFolder) {
    const auto place = [](const std::string& p) {
        return p.empty() ? std::string("nowhere (the environment names no home folder)") : p;
    };
    return std::string(kUsage) +
           "\n"
           "\n"
           "VARO is a small vertical-scrolling shooter; with no argument the game starts.\n"
           "\n"
           "  FILE, --replay FILE  watch a recorded game (a .varo-replay file) in the window,\n"
           "                       paced as it was played; Esc or closing the window stops it\n"
           "  --check              with a replay: play it back without a window, as fast as it\n"
           "                       goes, and print the frames, the score, how the game ended\n"
           "                       and ok or the first difference; the exit status is 0 when\n"
           "                       every checkpoint matched, 1 at a difference, 2 when the file\n"
           "                       cannot be played\n"
           "  -h, --help           print this help\n"
           "  --version            print the version\n"
           "\n"
           "Settings: " +
           place(settingsFile) +
           "\n"
           "Replays:  " +
           place(replayFolder) + " (every game is recorded there)\n";
}

int PrintHelp(const std::string& settingsFile, const std::string& replayFolder) {
    std::fputs(HelpText(settingsFile, replayFolder).c_str(), stdout);
    // Output to a file or pipe is buffered, so a failed write may show only at the flush; it then
    // becomes exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintVersion() {
    std::printf("VARO %s\n", GameVersion().c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace varo
