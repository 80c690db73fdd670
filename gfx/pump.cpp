#include "gfx/pump.h"

#include <algorithm>

namespace varo {

namespace {

constexpr std::uint32_t kTimerMs = 100;

struct Pump {
    PumpState& state;
    Toolkit& tk;
    Form1& form;
    WindowEvents& events;

    std::uint32_t msToTimerTick(std::uint32_t now) const {
        std::uint32_t since = now - state.TimerLast;
        return since >= kTimerMs ? 0 : kTimerMs - since;
    }

    void runTimer() {
        std::uint32_t now = tk.TimeGetTime();
        std::uint32_t since = now - state.TimerLast;
        if (since < kTimerMs) return;
        // Ticks that were missed are not made up: one tick, and the period keeps its phase.
        state.TimerLast = now - since % kTimerMs;
        events.Timer();
    }

    // While a menu is open the game holds still: only the menu, the timer and closing run.
    void runMenuModal() {
        while (MenuIsActive(form.menu)) {
            PresentWindow(form, tk);
            tk.WaitEvent(msToTimerTick(tk.TimeGetTime()));
            InputEvent ev;
            while (MenuIsActive(form.menu) && tk.PollEvent(ev)) dispatch(ev);
            runTimer();
        }
        PresentWindow(form, tk);
    }

    void dispatch(const InputEvent& ev) {
        switch (ev.kind) {
        case EventKind::Close: events.Close(); return;
        case EventKind::JoyAdded: events.JoystickAdded(); return;
        case EventKind::JoyRemoved: events.JoystickRemoved(); return;
        case EventKind::MenuCommand:
            if (const MenuItem* item = MenuItemAt(form.menu, ev.menu, ev.item);
                item && item->enabled)
                events.MenuClick(item->id);
            return;
        default: break;
        }

        bool wasActive = MenuIsActive(form.menu);
        MenuResult r = MenuHandleEvent(form.menu, ev, tk, form.text);
        tk.SetMenuActive(MenuIsActive(form.menu));
        if (r.fired) {
            MenuId item = r.fired->id;
            PresentWindow(form, tk);
            events.MenuClick(item);
            return;
        }
        if (r.consumed) {
            if (!wasActive && MenuIsActive(form.menu)) runMenuModal();
            return;
        }

        switch (ev.kind) {
        case EventKind::KeyDown:
            if (const MenuItem* item = FindShortcut(form.menu, ev.key))
                events.MenuClick(item->id);
            else
                events.KeyDown(ev.key);
            break;
        case EventKind::KeyUp: events.KeyUp(ev.key); break;
        case EventKind::MouseDown:
            events.MouseDown(ControlAt(form, ev.x, ev.y - kMenuBarHeight), ev.buttons);
            break;
        default: break;
        }
    }
};

} // namespace

void PumpEvents(PumpState& state, Toolkit& tk, Form1& form, WindowEvents& events,
                FrameSchedule frame) {
    Pump pump{state, tk, form, events};
    if (state.FrameNotDue) {
        state.FrameNotDue = false;
        std::uint32_t now = tk.TimeGetTime();
        std::uint32_t elapsed = now - frame.lastFrameTime;
        if (frame.waitMs > 0 && elapsed < static_cast<std::uint32_t>(frame.waitMs)) {
            std::uint32_t wait = static_cast<std::uint32_t>(frame.waitMs) - elapsed;
            // Where frames come at least twice a tick, a tick that falls between two frames
            // waits for the next one's wake-up and runs just before it, at most half a period
            // late: the game sleeps through it, and no tick is lost. Its key reading is only
            // ever seen by that frame.
            if (static_cast<std::uint32_t>(frame.waitMs) > kTimerMs / 2)
                wait = std::min(wait, pump.msToTimerTick(now));
            if (wait > 0) tk.WaitEvent(wait);
        }
    }
    InputEvent ev;
    while (tk.PollEvent(ev)) pump.dispatch(ev);
    pump.runTimer();
}

} // namespace varo
