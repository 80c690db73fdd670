/*
 * Reads two joystick slots, ids 0 and 1, through winmm and hands back their axes, buttons and hat.
 * A stick's axis ranges are fetched at its first read and kept until a read fails. Separately, the
 * constructor records which ids answer, and each recheck compares against that record and updates
 * it.
 */
#include "gfx/win32/winmm_joysticks.h"

#include "gfx/joy_axis.h"

#include "gfx/win32/platform.h"

namespace varo {

// Compares the sizes only, not the order of fields; the code below copies fields by name.
static_assert(sizeof(JOYINFOEX) == sizeof(JoyInfoEx));

WinmmJoysticks::WinmmJoysticks() {
    for (unsigned id = 0; id < 2; ++id) answered_[id] = answers(id);
}

// Winmm counts the slots its driver supports, not the sticks plugged in.
unsigned WinmmJoysticks::NumDevs() const { return joyGetNumDevs(); }

bool WinmmJoysticks::answers(unsigned id) {
    JOYINFOEX info{};
    info.dwSize = sizeof(info);
    info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    return joyGetPosEx(id, &info) == JOYERR_NOERROR;
}

unsigned WinmmJoysticks::GetPosEx(unsigned id, JoyInfoEx& out) {
    if (id > 1) return kJoyErrUnplugged;
    if (!ranges_[id]) {
        JOYCAPSW caps{};
        Range range;
        // If the capabilities cannot be read, the defaults stay: axes from 0 to 65535 and no hat.
        // They are cached like real ones.
        if (joyGetDevCapsW(id, &caps, sizeof(caps)) == JOYERR_NOERROR) {
            range = {caps.wXmin, caps.wXmax, caps.wYmin, caps.wYmax};
            range.pov = (caps.wCaps & JOYCAPS_HASPOV) != 0;
        }
        ranges_[id] = range;
    }
    const Range range = *ranges_[id];
    JOYINFOEX info{};
    info.dwSize = sizeof(info);
    // A stick without a hat may leave dwPOV at 0, which would read as forward.
    info.dwFlags = out.dwFlags | (range.pov ? JOY_RETURNPOVCTS : 0);
    MMRESULT r = joyGetPosEx(id, &info);
    if (r != JOYERR_NOERROR) {
        ranges_[id].reset(); // a stick plugged in again may be another one
        // The caller's position fields are left untouched on failure.
        return r;
    }
    std::int16_t x = JoyAxisFromRange(info.dwXpos, range.xMin, range.xMax);
    std::int16_t y = JoyAxisFromRange(info.dwYpos, range.yMin, range.yMax);
    // Many simple pads have their D-pad as the hat rather than as axes.
    if (range.pov) SteerWithPov(info.dwPOV, x, y);
    // The hat has been merged in by now, so a D-pad press shows up as axis movement too.
    out.dwXpos = JoyAxisPosition(x);
    out.dwYpos = JoyAxisPosition(y);
    out.dwButtons = info.dwButtons;
    out.dwButtonNumber = info.dwButtonNumber;
    out.dwPOV = range.pov ? info.dwPOV : JOY_POVCENTERED;
    return JOYERR_NOERROR;
}

std::optional<EventKind> WinmmJoysticks::Recheck() {
    std::optional<EventKind> change;
    for (unsigned id = 0; id < 2; ++id) {
        bool now = answers(id);
        // At most one event comes back for both slots: if 0 stops answering while 1 starts, the
        // result is JoyAdded.
        if (now != answered_[id]) change = now ? EventKind::JoyAdded : EventKind::JoyRemoved;
        answered_[id] = now;
    }
    return change;
}

} // namespace varo
