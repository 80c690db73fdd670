#pragma once

// The SDL backend's tests run on SDL's dummy drivers with no display and no session bus,
// whatever the caller's desktop has, under ctest or run by hand: the caller's display is no
// part of them, and libdbus, which SDL's video loads, would start a bus there and keep memory
// that the leak check reports at exit. A driver the caller names is kept.

#include <cstdlib>

namespace varo::test {

inline const bool kSdlDummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

} // namespace varo::test
