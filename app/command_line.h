#pragma once

#include <string>

namespace varo {

// varo [FILE | --replay FILE [--check] | --help | --version]
struct CommandLine {
    std::string replay;   // the file to play back, empty to play
    bool check = false;   // play it back headless, as fast as it goes, and say whether it matched
    bool help = false;    // -h, --help
    bool version = false; // --version
    std::string error;    // what is wrong with the arguments
};

// A bare argument that names a regular file is a replay to watch: what a file manager or
// Explorer passes when a recording is opened with the game, or dropped on it.
CommandLine ParseCommandLine(int argc, char** argv);
// Says what is wrong and how to call the game on stderr; the exit status for it.
int ReportCommandLine(const CommandLine& args);

// The whole usage with where this copy keeps its settings and its recordings; empty paths are
// said to be nowhere.
std::string HelpText(const std::string& settingsFile, const std::string& replayFolder);
// Prints the text on stdout; the exit status.
int PrintHelp(const std::string& settingsFile, const std::string& replayFolder);
int PrintVersion();

} // namespace varo
