#include "gfx/sdl/session_bus.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace varo {

// SDL asks the session bus to keep the screensaver off. Without a bus, libdbus forks a helper
// to launch one; when another thread holds a lock at that fork (the fonts load on one while
// the window opens), the child can deadlock and start-up waits for it for ever. The game needs
// nothing of a bus, so a desktop without one gets none; libdbus finds the usual socket in
// XDG_RUNTIME_DIR by itself, so that case is left alone.
void AvoidSessionBusAutolaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string socket = std::string(runtime) + "/bus";
        if (access(socket.c_str(), F_OK) == 0) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace varo
