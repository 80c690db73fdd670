/*
 * Reads the arguments left to right into a CommandLine, stopping at the first one it cannot place,
 * and supplies the message and exit status for that case.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

namespace varo {

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine args;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // A repeated option, or a --replay with nothing after it, fails its test here and ends in
        // the error branch.
        if (a == "--replay" && i + 1 < argc && args.replay.empty())
            args.replay = argv[++i];
        else if (a == "--check" && !args.check)
            args.check = true;
        else
            args.error = "unexpected argument \"" + std::string(a) + "\"";
        if (!args.error.empty()) return args;
    }
    if (args.check && args.replay.empty()) args.error = "--check needs --replay FILE";
    return args;
}

int ReportCommandLine(const CommandLine& args) {
    std::fprintf(stderr, "varo: %s\nusage: varo [--replay FILE [--check]]\n", args.error.c_str());
    return 2;
}

} // namespace varo
