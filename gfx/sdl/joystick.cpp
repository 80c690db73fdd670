/*
 * Keeps the attached sticks open and reports their state in the form of the joyGetPosEx call.
 * Handle opens and closes them as SDL's device events arrive, while GetPosEx looks a stick up by
 * index and opens it if no event has done so yet. CloseAll ends both for good, since it also
 * clears the flag they test first.
 */
#include "gfx/sdl/joystick.h"

#include <algorithm>
#include <bit>

namespace varo {

namespace {

// About 8% of full deflection: sticks rarely rest exactly at the centre, and the game has no
// dead zone of its own, so the ship would drift.
constexpr int kDeadZone = 2621;

} // namespace

std::uint32_t JoyAxisPosition(Sint16 value) {
    // The range is 0 to 65535 with 32767 as the centre. There is a step at the zone's edge: 2621
    // still gives 32767, while 2622 gives 35390.
    if (value >= -kDeadZone && value <= kDeadZone) return 32767;
    return static_cast<std::uint32_t>(static_cast<int>(value) + 32768);
}

SdlJoysticks::SdlJoysticks(bool available) : available_(available) {}

SdlJoysticks::~SdlJoysticks() { CloseAll(); }

void SdlJoysticks::CloseAll() {
    for (SDL_Joystick* j : open_) SDL_JoystickClose(j);
    open_.clear();
    available_ = false;
}

SDL_Joystick* SdlJoysticks::byDeviceIndex(int index) {
    // A device index can shift as sticks come and go, but the instance id stays with a stick while
    // it is connected, so open sticks are matched by id.
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    if (instance < 0) return nullptr;
    for (SDL_Joystick* j : open_)
        if (SDL_JoystickInstanceID(j) == instance) return j;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (j != nullptr) open_.push_back(j);
    return j;
}

std::optional<EventKind> SdlJoysticks::Handle(const SDL_Event& ev) {
    if (!available_) return std::nullopt;
    if (ev.type == SDL_JOYDEVICEADDED) {
        // In an added event SDL's which is a device index; in a removed event it is an instance
        // id, hence the different lookups.
        byDeviceIndex(ev.jdevice.which);
        return EventKind::JoyAdded;
    }
    if (ev.type == SDL_JOYDEVICEREMOVED) {
        auto it = std::find_if(open_.begin(), open_.end(), [&](SDL_Joystick* j) {
            return SDL_JoystickInstanceID(j) == ev.jdevice.which;
        });
        if (it != open_.end()) {
            SDL_JoystickClose(*it);
            open_.erase(it);
        }
        return EventKind::JoyRemoved;
    }
    return std::nullopt;
}

unsigned SdlJoysticks::GetPosEx(unsigned id, JoyInfoEx& info) {
    if (!available_ || id > 1) return kJoyErrUnplugged;
    // Refreshes the state here, so the reading doesn't depend on when events were last pumped.
    SDL_JoystickUpdate();
    if (static_cast<int>(id) >= SDL_NumJoysticks()) return kJoyErrUnplugged;
    SDL_Joystick* j = byDeviceIndex(static_cast<int>(id));
    if (j == nullptr || !SDL_JoystickGetAttached(j)) return kJoyErrUnplugged;

    int axes = SDL_JoystickNumAxes(j);
    // A missing axis reads as 0 and so reports the centre.
    info.dwXpos = JoyAxisPosition(axes > 0 ? SDL_JoystickGetAxis(j, 0) : 0);
    info.dwYpos = JoyAxisPosition(axes > 1 ? SDL_JoystickGetAxis(j, 1) : 0);
    std::uint32_t buttons = 0;
    // The mask has 32 bits, and a shift by 32 or more would be undefined.
    int count = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < count; ++b)
        if (SDL_JoystickGetButton(j, b)) buttons |= 1u << b;
    info.dwButtons = buttons;
    // This is how many buttons are down, not which: buttons 0 and 3 give mask 9 and number 2.
    info.dwButtonNumber = static_cast<std::uint32_t>(std::popcount(buttons));
    return kJoyErrNoError;
}

} // namespace varo
