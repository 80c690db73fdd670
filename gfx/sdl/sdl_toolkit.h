#pragma once

// The real window, audio and joystick, on SDL2. Only this folder includes SDL headers.

#include "gfx/toolkit.h"

#include <memory>
#include <string>

namespace varo {

struct SdlOptions {
    int scale = 0; // whole-number window scale; 0 picks the largest that fits the display
};

// Opens SDL video (window created hidden), audio when a device exists, and joysticks.
// Returns nullptr after printing one line on stderr when there is no display.
std::unique_ptr<Toolkit> CreateSdlToolkit(const SdlOptions& options);

// The folder of the running executable, ending with '/' (valid before CreateSdlToolkit).
std::string SdlExecutableDir();

} // namespace varo
