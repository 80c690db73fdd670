#pragma once

// The attached joysticks, answered in the shape of joyGetPosEx.

#include "gfx/toolkit.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace varo {

// An SDL axis value (-32768..32767) as a driver's 0..65535 position; a stick near the centre
// reads exactly 32767, as it does behind a calibrated driver.
std::uint32_t JoyAxisPosition(Sint16 value);

class SdlJoysticks {
  public:
    // Needs SDL's joystick subsystem up (available = false when it could not start).
    explicit SdlJoysticks(bool available);
    ~SdlJoysticks();
    SdlJoysticks(const SdlJoysticks&) = delete;
    SdlJoysticks& operator=(const SdlJoysticks&) = delete;

    bool Available() const { return available_; }
    // Must run before SDL's joystick subsystem goes down.
    void CloseAll();
    // Opens or closes the stick a device event names; the game's event kind when it was one.
    std::optional<EventKind> Handle(const SDL_Event& ev);
    unsigned GetPosEx(unsigned id, JoyInfoEx& info);

  private:
    SDL_Joystick* byDeviceIndex(int index);

    bool available_;
    std::vector<SDL_Joystick*> open_;
};

} // namespace varo
