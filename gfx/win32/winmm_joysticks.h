#pragma once

// The system's joysticks through winmm, answered with the same dead zone as on other systems.

#include "gfx/toolkit.h"

#include <array>
#include <optional>

namespace varo {

class WinmmJoysticks {
  public:
    WinmmJoysticks();
    unsigned NumDevs() const;
    unsigned GetPosEx(unsigned id, JoyInfoEx& info);
    // After the system's devices changed: a stick that began or stopped answering, if any.
    std::optional<EventKind> Recheck();

  private:
    struct Range {
        std::uint32_t xMin = 0, xMax = 65535, yMin = 0, yMax = 65535;
        bool pov = false;
    };
    bool answers(unsigned id);

    std::array<bool, 2> answered_{};
    std::array<std::optional<Range>, 2> ranges_;
};

} // namespace varo
