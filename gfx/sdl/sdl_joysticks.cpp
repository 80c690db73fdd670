/*
 * Gives the game two joystick ids and reads the device behind each as axis positions and a button
 * mask. Handle opens and closes devices as events arrive, while GetPosEx refreshes SDL's state,
 * settles which device holds the id, opens it if need be and reads it through its mapping or raw.
 * open_ holds the SDL handles and slots_ only instance ids, so the two change independently. Once
 * CloseAll has run, both entry points return before they call SDL.
 */
#include "gfx/sdl/sdl_joysticks.h"

#include "gfx/joy_axis.h"

#include <algorithm>
#include <bit>

namespace varo {

namespace {

constexpr Sint16 kFullLeft = -32768;
constexpr Sint16 kFullRight = 32767;

// A pressed direction pushes its axis all the way; both or neither leave the stick's value.
Sint16 steer(Sint16 stick, bool towardsMin, bool towardsMax) {
    if (towardsMin == towardsMax) return stick;
    return towardsMin ? kFullLeft : kFullRight;
}

struct Reading {
    Sint16 x = 0, y = 0;
    std::uint32_t buttons = 0;
};

Reading readPad(SDL_GameController* pad) {
    auto held = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0;
    };
    Reading r;
    r.x = steer(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    r.y = steer(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY),
                held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    // Button 1 is the south face button (A on most pads), then east, west, north and the
    // rest in SDL's order; the D-pad steers and is no button.
    int bit = 0;
    // The bit advances for released buttons too, so numbering does not depend on what is held.
    // Skipped D-pad entries use no bit: the right shoulder, SDL's button 10, is bit 10, and SDL's
    // button 15 is bit 11.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && bit < 32; ++b) {
        auto button = static_cast<SDL_GameControllerButton>(b);
        if (button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
            continue;
        if (held(button)) r.buttons |= 1u << bit;
        ++bit;
    }
    return r;
}

Reading readRaw(SDL_Joystick* j) {
    Reading r;
    int axes = SDL_JoystickNumAxes(j);
    r.x = axes > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    r.y = axes > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    // Many simple pads have their D-pad as a hat rather than as axes.
    if (SDL_JoystickNumHats(j) > 0) {
        Uint8 hat = SDL_JoystickGetHat(j, 0);
        // A diagonal hat sets two flags, one for each axis; a centred hat leaves the axis values
        // as read.
        r.x = steer(r.x, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
        r.y = steer(r.y, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN);
    }
    // The mask has 32 bits, and shifting 1u by 32 or more would be undefined.
    int count = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < count; ++b)
        if (SDL_JoystickGetButton(j, b)) r.buttons |= 1u << b;
    return r;
}

} // namespace

SdlJoysticks::SdlJoysticks(bool available, bool controllers)
    : available_(available), controllers_(available && controllers) {}

SdlJoysticks::~SdlJoysticks() { CloseAll(); }

// May run twice: the destructor finds an empty list after an explicit call.
void SdlJoysticks::CloseAll() {
    for (Device& d : open_) close(d);
    open_.clear();
    available_ = controllers_ = false;
}

// A pad owns its joystick handle, so only one of the two is closed. The entry stays in open_ until
// the caller erases it.
void SdlJoysticks::close(Device& d) {
    if (d.pad != nullptr)
        SDL_GameControllerClose(d.pad);
    else
        SDL_JoystickClose(d.joystick);
    d = Device{};
}

// Finds or opens the device at an SDL index, matching by instance id so that repeated events do
// not open it twice. The pointer goes into open_ and holds only until that vector next changes.
SdlJoysticks::Device* SdlJoysticks::byDeviceIndex(int index) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    if (instance < 0) return nullptr;
    bool known = controllers_ && SDL_IsGameController(index);
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Device& d) {
        return SDL_JoystickInstanceID(d.joystick) == instance;
    });
    if (it != open_.end()) {
        // A mapping added while the device was open raw takes effect from now on.
        if (!known || it->pad != nullptr) return &*it;
        close(*it);
        open_.erase(it);
    }
    Device d;
    if (known && (d.pad = SDL_GameControllerOpen(index)) != nullptr)
        d.joystick = SDL_GameControllerGetJoystick(d.pad);
    else
        d.joystick = SDL_JoystickOpen(index);
    if (d.joystick == nullptr) return nullptr;
    open_.push_back(d);
    return &open_.back();
}

// Frees the ids of departed devices before handing out new ones: with slots 5 and 7, if 5 goes and
// 9 arrives, one call gives 9 and 7. A third device waits for a free id.
void SdlJoysticks::fillSlots() {
    const int n = SDL_NumJoysticks();
    auto present = [&](SDL_JoystickID instance) {
        for (int i = 0; i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) return true;
        return false;
    };
    for (SDL_JoystickID& slot : slots_)
        if (slot >= 0 && !present(slot)) slot = -1;
    for (int i = 0; i < n; ++i) {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        if (instance < 0 || instance == slots_[0] || instance == slots_[1]) continue;
        for (SDL_JoystickID& slot : slots_)
            if (slot < 0) {
                slot = instance;
                // Without this, one device would take both free slots.
                break;
            }
    }
}

// The id must be 0 or 1, which GetPosEx checks. The instance id is turned back into a current
// index because opening needs one.
SdlJoysticks::Device* SdlJoysticks::inSlot(unsigned id) {
    fillSlots();
    if (slots_[id] < 0) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == slots_[id]) return byDeviceIndex(i);
    return nullptr;
}

std::optional<EventKind> SdlJoysticks::Handle(const SDL_Event& ev) {
    if (!available_) return std::nullopt;
    switch (ev.type) {
    case SDL_JOYDEVICEADDED: byDeviceIndex(ev.jdevice.which); return EventKind::JoyAdded;
    case SDL_CONTROLLERDEVICEADDED:
        // The joystick event for the same device tells the game.
        byDeviceIndex(ev.cdevice.which);
        return std::nullopt;
    // Here which is an instance id, whereas in the added events it is a device index.
    case SDL_JOYDEVICEREMOVED: {
        auto it = std::find_if(open_.begin(), open_.end(), [&](const Device& d) {
            return SDL_JoystickInstanceID(d.joystick) == ev.jdevice.which;
        });
        if (it != open_.end()) {
            close(*it);
            open_.erase(it);
        }
        return EventKind::JoyRemoved;
    }
    default: return std::nullopt;
    }
}

unsigned SdlJoysticks::GetPosEx(unsigned id, JoyInfoEx& info) {
    if (!available_ || id > 1) return kJoyErrUnplugged;
    // Refreshes the state by hand, so a reading does not depend on events having been polled.
    SDL_JoystickUpdate();
    Device* d = inSlot(id);
    if (d == nullptr || !SDL_JoystickGetAttached(d->joystick)) return kJoyErrUnplugged;

    Reading r = d->pad != nullptr ? readPad(d->pad) : readRaw(d->joystick);
    info.dwXpos = JoyAxisPosition(r.x);
    info.dwYpos = JoyAxisPosition(r.y);
    info.dwButtons = r.buttons;
    // The number of buttons held, not a button's number: a mask of 5 gives 2.
    info.dwButtonNumber = static_cast<std::uint32_t>(std::popcount(r.buttons));
    return kJoyErrNoError;
}

} // namespace varo
