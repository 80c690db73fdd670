#include "app/window_loop.h"

#include "app/clock.h"
#include "app/events.h"
#include "input/joystick.h"
#include "replay/recording.h"
#include "shell/settings.h"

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

// A game has ended: at the game-over screen, or when play returns to the title. A new high score
// is saved at once rather than only at exit.
void WindowLoop::GameEnded() {
    SaveNewHighScore(g_);
    if (recording) recording->End(g_.GameMode == 2 ? ReplayEnd::GameOver : ReplayEnd::Title);
}

void WindowLoop::GameStarts() {
    if (recording) recording->Begin(pump);
}

} // namespace varo
