#include "gfx/pump.h"

#include "input/joystick.h"
#include "input/keyboard.h"
#include "shell/commands.h"
#include "shell/drag.h"

#include <algorithm>

namespace varo {

namespace {

constexpr std::uint32_t kTimerMs = 100;

std::uint32_t msToTimerTick(Game& g, std::uint32_t now) {
    std::uint32_t since = now - g.TimerLast;
    return since >= kTimerMs ? 0 : kTimerMs - since;
}

void runTimer(Game& g) {
    std::uint32_t now = g.tk->TimeGetTime();
    std::uint32_t since = now - g.TimerLast;
    if (since < kTimerMs) return;
    // Ticks that were missed are not made up: one tick, and the period keeps its phase.
    g.TimerLast = now - since % kTimerMs;
    Timer1_Timer(g);
}

void dispatch(Game& g, const InputEvent& ev);

// While a menu is open the game holds still: only the menu, the timer and closing run.
void runMenuModal(Game& g) {
    Toolkit& tk = *g.tk;
    while (MenuIsActive(g.form.menu)) {
        PresentWindow(g.form, tk);
        tk.WaitEvent(msToTimerTick(g, tk.TimeGetTime()));
        InputEvent ev;
        while (MenuIsActive(g.form.menu) && tk.PollEvent(ev)) dispatch(g, ev);
        runTimer(g);
    }
    PresentWindow(g.form, tk);
}

void dispatch(Game& g, const InputEvent& ev) {
    switch (ev.kind) {
    case EventKind::Close: Form_Unload(g); return;
    case EventKind::JoyAdded: OnJoystickAdded(g); return;
    case EventKind::JoyRemoved: OnJoystickRemoved(g); return;
    default: break;
    }

    bool wasActive = MenuIsActive(g.form.menu);
    MenuResult r = MenuHandleEvent(g.form.menu, ev, *g.tk, g.form.text);
    if (r.fired) {
        std::string item = r.fired->name;
        PresentWindow(g.form, *g.tk);
        MenuClick(g, item);
        return;
    }
    if (r.consumed) {
        if (!wasActive && MenuIsActive(g.form.menu)) runMenuModal(g);
        return;
    }

    switch (ev.kind) {
    case EventKind::KeyDown:
        if (ev.key == vk::F2)
            mnuNew_Click(g); // the shortcut of the Opening command
        else
            Form_KeyDown(g, ev.key, 0);
        break;
    case EventKind::KeyUp: Form_KeyUp(g, ev.key, 0); break;
    case EventKind::MouseDown:
        ControlMouseDown(g, ControlAt(g.form, ev.x, ev.y - kMenuBarHeight), ev.buttons);
        break;
    default: break;
    }
}

} // namespace

void DoEvents(Game& g) {
    Toolkit& tk = *g.tk;
    if (g.FrameNotDue) {
        g.FrameNotDue = false;
        std::uint32_t now = tk.TimeGetTime();
        std::uint32_t elapsed = now - g.LastFrameTime;
        if (g.WaitMs > 0 && elapsed < static_cast<std::uint32_t>(g.WaitMs)) {
            std::uint32_t wait =
                std::min(static_cast<std::uint32_t>(g.WaitMs) - elapsed, msToTimerTick(g, now));
            if (wait > 0) tk.WaitEvent(wait);
        }
    }
    InputEvent ev;
    while (tk.PollEvent(ev)) dispatch(g, ev);
    runTimer(g);
}

} // namespace varo
