#include "gfx/sdl/hang_up.h"

namespace varo {

namespace {

// Only async-signal-safe work here: SDL's own SIGTERM handler sets the flag that its next event
// pump turns into the quit event.
void passOnAsTerm(int) { raise(SIGTERM); }

} // namespace

HangUpAsQuit::HangUpAsQuit() {
    struct sigaction term {};
    if (sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL ||
        term.sa_handler == SIG_IGN)
        return; // nobody turns SIGTERM into a quit event; a hang-up keeps its usual meaning
    if (sigaction(SIGHUP, nullptr, &previous_) != 0 || previous_.sa_handler == SIG_IGN) return;
    struct sigaction hup {};
    hup.sa_handler = passOnAsTerm;
    sigemptyset(&hup.sa_mask);
    hup.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGHUP, &hup, nullptr) == 0;
}

HangUpAsQuit::~HangUpAsQuit() {
    if (installed_) sigaction(SIGHUP, &previous_, nullptr);
}

} // namespace varo
