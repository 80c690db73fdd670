#pragma once

// A window program started from a console (cmd, PowerShell) gets no standard handles: without
// this, --check's verdict, --help, --version and every line on stderr would go nowhere.

#include <cstdio>
#include <functional>

namespace varo {

// What attaching needs of the system; a test gives its own.
struct ConsoleCalls {
    std::function<bool(FILE* stream)> redirected;      // the caller gave the stream a handle
    std::function<bool()> attachToParent;              // true when attached, or already on one
    std::function<void(FILE* stream)> reopenOnConsole; // CONOUT$
};

// A stream the caller redirected (a pipe, a file) stays where it goes; the others are opened on
// the console of the process that started the game, when it has one. Started from the desktop
// there is none, and they stay unopened.
void UseParentConsole(const ConsoleCalls& calls);
void UseParentConsole();

} // namespace varo
