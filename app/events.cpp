/*
 * Builds a handler table around the game for the length of one call and hands it to PumpEvents,
 * which calls back into the key, mouse, menu, timer and joystick handlers with that same game.
 */
#include "app/events.h"

#include "input/joystick.h"
#include "input/keyboard.h"
#include "shell/commands.h"
#include "shell/drag.h"

namespace varo {

namespace {

// Which handler each of the window's events runs.
struct Form1Events final : WindowEvents {
    Game& g;
    explicit Form1Events(Game& game) : g(game) {}

    void KeyDown(int key) override { Form_KeyDown(g, key, 0); }
    void KeyUp(int key) override { Form_KeyUp(g, key, 0); }
    void MouseDown(Control control, int buttons) override { ControlMouseDown(g, control, buttons); }
    // Qualified because the member of the same name hides the free function inside this struct.
    void MenuClick(MenuId item) override { varo::MenuClick(g, item); }
    void Close() override { Form_Unload(g); }
    void Timer() override { Timer1_Timer(g); }
    void JoystickAdded() override { OnJoystickAdded(g); }
    void JoystickRemoved() override { OnJoystickRemoved(g); }
};

} // namespace

void DoEvents(Game& g, PumpState& pump) {
    Form1Events events(g);
    PumpEvents(pump, *g.tk, g.form, events, {g.LastFrameTime, g.WaitMs});
}

} // namespace varo
