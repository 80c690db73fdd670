/*
 * Passes the game's loop services on to free functions, lending them the one PumpState that the
 * pump, the frame gate and the start of a recording share.
 */
#include "app/window_loop.h"

#include "app/clock.h"
#include "app/events.h"
#include "app/game_end.h"
#include "app/replay.h"
#include "input/joystick.h"

namespace varo {

WindowLoop::WindowLoop(Game& g) : g_(g) { g.loop = this; }

WindowLoop::~WindowLoop() {
    // Another loop may have taken the pointer since; then it stays.
    if (g_.loop == this) g_.loop = nullptr;
}

void WindowLoop::DoEvents() { varo::DoEvents(g_, pump); }

void WindowLoop::PollJoystick() { varo::PollJoystick(g_); }

bool WindowLoop::FrameGate() {
    if (varo::FrameGate(g_)) return true;
    pump.FrameNotDue = true;
    return false;
}

void WindowLoop::ShowRate() { varo::ShowRate(g_); }

void WindowLoop::GameEnded() { varo::GameEnded(g_); }

void WindowLoop::GameStarts() { BeginRecording(g_, pump); }

} // namespace varo
