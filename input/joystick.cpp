/*
 * Picks a joystick and turns its position and lowest button bit into the same held flags the
 * keyboard code writes. InitJoystick chooses the id, ReadJoyCenter stores the rest position, and
 * PollJoystick compares each reading with it, so both must run before polling. OnJoystickRemoved
 * only sets JoyLost, which lets the next OnJoystickAdded repeat the detection.
 */
#include "input/joystick.h"

namespace varo {

namespace {

constexpr std::uint32_t kJoyReturnXYButtons = 131; // JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS

unsigned readStick(Game& g, unsigned id, JoyInfoEx& info) {
    info = JoyInfoEx{};
    info.dwSize = sizeof(JoyInfoEx);
    info.dwFlags = kJoyReturnXYButtons;
    return g.tk->JoyGetPosEx(id, info);
}

void setJoyEnabled(Game& g, bool enabled) {
    if (MenuItem* item = FindMenuItem(g.form.menu, MenuId::mnuUseJoy)) item->enabled = enabled;
}

} // namespace

void InitJoystick(Game& g) {
    if (g.tk->JoyGetNumDevs() == 0) {
        setJoyEnabled(g, false);
        return;
    }
    JoyInfoEx info;
    if (readStick(g, 0, info) == kJoyErrNoError) {
        g.JoyId = 0;
    } else if (readStick(g, 1, info) == kJoyErrNoError) {
        g.JoyId = 1;
    } else {
        setJoyEnabled(g, false);
    }
}

void ReadJoyCenter(Game& g) {
    JoyInfoEx info;
    readStick(g, g.JoyId, info);
    g.JoyCenterX = static_cast<std::int32_t>(info.dwXpos);
    g.JoyCenterY = static_cast<std::int32_t>(info.dwYpos);
}

void PollJoystick(Game& g) {
    JoyInfoEx info;
    bool answered = readStick(g, g.JoyId, info) == kJoyErrNoError;
    // An unplugged stick gives no input rather than the drift a zeroed record would cause.
    g.FireHeld = answered && (info.dwButtons & 1) != 0;
    // Cleared before the early return, so a stick that stops answering leaves no direction held.
    g.UpHeld = g.DownHeld = g.LeftHeld = g.RightHeld = false;
    if (!answered) return;
    auto x = static_cast<std::int32_t>(info.dwXpos);
    auto y = static_cast<std::int32_t>(info.dwYpos);
    // There is no dead zone: with a centre of 32767, a reading of 32768 already counts as right.
    if (g.JoyCenterX < x) g.RightHeld = true;
    if (x < g.JoyCenterX) g.LeftHeld = true;
    if (g.JoyCenterY < y) g.DownHeld = true;
    if (y < g.JoyCenterY) g.UpHeld = true;
}

void OnJoystickAdded(Game& g) {
    const MenuItem* item = FindMenuItem(g.form.menu, MenuId::mnuUseJoy);
    // A stick already in use keeps its id and rest position.
    if (item && item->enabled && !g.JoyLost) return;
    // Enabled first because InitJoystick can only disable the item, when no stick answers.
    setJoyEnabled(g, true);
    InitJoystick(g);
    ReadJoyCenter(g);
    g.JoyLost = false;
}

void OnJoystickRemoved(Game& g) {
    JoyInfoEx info;
    if (readStick(g, g.JoyId, info) != kJoyErrNoError) g.JoyLost = true;
}

} // namespace varo
