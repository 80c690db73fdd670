#pragma once

namespace varo {

// Where the desktop offers no D-Bus session bus, tells libdbus (which SDL loads) to use none
// instead of forking a helper to start one. Call it before any thread starts: it may set an
// environment variable.
void AvoidSessionBusAutolaunch();

} // namespace varo
