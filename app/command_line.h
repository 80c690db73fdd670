#pragma once

#include <string>

namespace varo {

// varo [--replay FILE [--check]]
struct CommandLine {
    std::string replay; // the file to play back, empty to play
    bool check = false; // play it back headless, as fast as it goes, and say whether it matched
    std::string error;  // what is wrong with the arguments
};

CommandLine ParseCommandLine(int argc, char** argv);
// Says what is wrong and how to call the game on stderr; the exit status for it.
int ReportCommandLine(const CommandLine& args);

} // namespace varo
