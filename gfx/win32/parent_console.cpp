#include "gfx/win32/parent_console.h"

#include "gfx/win32/platform.h"

namespace varo {

void UseParentConsole(const ConsoleCalls& calls) {
    const bool out = !calls.redirected(stdout), err = !calls.redirected(stderr);
    if ((!out && !err) || !calls.attachToParent()) return;
    if (out) calls.reopenOnConsole(stdout);
    if (err) calls.reopenOnConsole(stderr);
}

void UseParentConsole() {
    UseParentConsole({
        [](FILE* stream) {
            HANDLE h = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
            return h != nullptr && h != INVALID_HANDLE_VALUE;
        },
        // A process that a launcher already put on a console (Wine does so for every child of
        // a console program) is refused with ERROR_ACCESS_DENIED, and may use that console.
        [] {
            return AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
        },
        [](FILE* stream) { std::freopen("CONOUT$", "w", stream); },
    });
}

} // namespace varo
