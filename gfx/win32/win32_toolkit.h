#pragma once

// The real window, sound and joystick on the Win32 calls themselves. Only this folder includes
// the platform's headers.

#include "gfx/toolkit.h"

#include <memory>
#include <string>

namespace varo {

struct Win32Options {
    int scale = 0; // whole-number window scale; 0 picks the largest that fits the work area
};

// Registers the window class and creates the window, hidden. Returns nullptr after printing
// one line on stderr when the window cannot be made.
std::unique_ptr<Toolkit> CreateWin32Toolkit(const Win32Options& options);

// The folder of the running executable, ending with '\' (valid before CreateWin32Toolkit).
std::string Win32ExecutableDir();

} // namespace varo
