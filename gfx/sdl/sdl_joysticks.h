#pragma once

// The attached joysticks and gamepads, answered in the shape of joyGetPosEx.

#include "gfx/toolkit.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace varo {

class SdlJoysticks {
  public:
    // Needs SDL's joystick subsystem up (available = false when it could not start), and its
    // game controller subsystem for gamepads SDL knows (controllers = false reads every
    // device raw).
    SdlJoysticks(bool available, bool controllers);
    ~SdlJoysticks();
    SdlJoysticks(const SdlJoysticks&) = delete;
    SdlJoysticks& operator=(const SdlJoysticks&) = delete;

    bool Available() const { return available_; }
    // Must run before SDL's joystick subsystem goes down.
    void CloseAll();
    // Opens or closes the device an event names; the game's event kind when it was one.
    std::optional<EventKind> Handle(const SDL_Event& ev);
    unsigned GetPosEx(unsigned id, JoyInfoEx& info);

  private:
    // A gamepad SDL has a mapping for is read through it (stick, D-pad and the south button
    // in the same places on every pad); any other device is read raw.
    struct Device {
        SDL_Joystick* joystick = nullptr;
        SDL_GameController* pad = nullptr;
    };

    Device* byDeviceIndex(int index);
    Device* inSlot(unsigned id);
    void fillSlots();
    void close(Device& d);

    bool available_;
    bool controllers_;
    std::vector<Device> open_;
    // The device behind each of the game's joystick ids, by SDL's instance id (-1 for none):
    // SDL's device indexes shift when a device goes, instance ids never do. Like the system's
    // joystick slots, an id keeps its device until it is unplugged; a new device takes the first
    // free id.
    SDL_JoystickID slots_[2] = {-1, -1};
};

} // namespace varo
