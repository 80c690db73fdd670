// What the event pump promises the window's handlers, seen by handlers that only record: which
// event reaches which handler, the 100 ms timer's cadence, the shortcut keys, the modal menu
// loop and the focus. Nothing of the game is linked.

#include "gfx/headless.h"
#include "gfx/pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varo {
namespace {

struct Recorder final : WindowEvents {
    const HeadlessToolkit& tk;
    const Form1& form;
    std::vector<std::string> calls;
    int ticks = 0;

    Recorder(const HeadlessToolkit& t, const Form1& f) : tk(t), form(f) {}
    void note(std::string call) {
        if (MenuIsActive(form.menu)) call += " (menu open)";
        calls.push_back(std::move(call));
    }
    void KeyDown(int key) override { note("KeyDown " + std::to_string(key)); }
    void KeyUp(int key) override { note("KeyUp " + std::to_string(key)); }
    void MouseDown(Control control, int buttons) override {
        note("MouseDown " + std::to_string(static_cast<int>(control)) + " " +
             std::to_string(buttons));
    }
    void MenuClick(MenuId item) override {
        note("MenuClick " + std::to_string(static_cast<int>(item)));
    }
    void Close() override { note("Close"); }
    void Timer() override {
        ++ticks;
        note("Timer at " + std::to_string(tk.now));
    }
    void JoystickAdded() override { note("JoystickAdded"); }
    void JoystickRemoved() override { note("JoystickRemoved"); }
};

std::string Click(MenuId item) { return "MenuClick " + std::to_string(static_cast<int>(item)); }

struct Pump {
    HeadlessToolkit tk;
    Form1 form;
    PumpState state;
    Recorder events{tk, form};

    void operator()() { PumpEvents(state, tk, form, events, {}); }
};

TEST(Pump, HandsEachEventToItsHandlerAndShortcutsToTheirItems) {
    Pump pump;
    pump.tk.now = 50; // before the first tick
    for (InputEvent ev :
         {KeyDown(vk::Left), KeyUp(vk::Left), KeyDown(vk::F2), KeyUp(vk::F2),
          MouseDown(60, kMenuBarHeight + 70), MouseDown(kPanelLeft + 20, kMenuBarHeight + 300, 2),
          InputEvent{EventKind::JoyAdded}, InputEvent{EventKind::JoyRemoved},
          InputEvent{EventKind::Close}, MenuCommand(0, 2), MenuCommand(1, 3), MenuCommand(5, 0)})
        pump.tk.Push(ev);
    FindMenuItem(pump.form.menu, MenuId::mnuUseJoy)->enabled = false;
    pump();
    const std::vector<std::string> want = {
        "KeyDown 37",
        "KeyUp 37",
        Click(MenuId::mnuNew), // F2 runs its item, and its key handler never sees it
        "KeyUp 113",
        "MouseDown " + std::to_string(static_cast<int>(Control::Display)) + " 1",
        "MouseDown " + std::to_string(static_cast<int>(Control::Picture1)) + " 2",
        "JoystickAdded",
        "JoystickRemoved",
        "Close",
        Click(MenuId::mnuEnd), // a platform menu's item; the disabled one and no item do nothing
    };
    EXPECT_EQ(pump.events.calls, want);
}

TEST(Pump, TimerTicksEveryHundredMillisecondsAndMakesNoneUp) {
    Pump pump;
    struct Case {
        std::uint32_t now;
        int ticks; // in all, after the pump at that time
    };
    const Case cases[] = {
        {0, 0},   {99, 0},  {100, 1}, {150, 1}, {199, 1},  {200, 2},
        {450, 3}, {499, 3}, {500, 4}, {500, 4}, {1234, 5}, {1300, 6},
    };
    for (const Case& c : cases) {
        pump.tk.now = c.now;
        pump();
        EXPECT_EQ(pump.events.ticks, c.ticks) << "at " << c.now;
    }
    // Once a tick is late, the next keeps the old phase.
    EXPECT_EQ(pump.state.TimerLast, 1300u);
    EXPECT_EQ(pump.events.calls.back(), "Timer at 1300");
}

TEST(Pump, AnOpenMenuHoldsThePumpUntilItClosesButNotTheTimerOrClosing) {
    Pump pump;
    HeadlessToolkit& tk = pump.tk;
    tk.now = 1000;
    pump.state.TimerLast = 1000;
    // Alt+F opens the File menu; the pump then stays in the menu: the game's keys and its
    // shortcuts go to the menu, the timer keeps ticking as the clock moves in the waits, and
    // closing the window still closes it. Esc twice closes the menu, and only then do keys reach
    // the game again.
    tk.Push(KeyDown(vk::Menu));
    tk.Push(AltKey('F'));
    tk.Push(KeyUp('F'));
    tk.Push(KeyUp(vk::Menu));
    tk.At(3, KeyDown(vk::Left));
    tk.At(3, KeyUp(vk::Left));
    tk.At(3, KeyDown(vk::F2));
    tk.At(5, InputEvent{EventKind::Close});
    tk.At(7, KeyDown(vk::Escape));
    tk.At(7, KeyDown(vk::Escape));
    tk.At(7, KeyDown(vk::Left));
    int presentsBefore = tk.presents;
    pump();
    EXPECT_FALSE(MenuIsActive(pump.form.menu));
    EXPECT_GE(tk.presents - presentsBefore, 7) << "the open menu was drawn on every wait";
    const std::vector<std::string> want = {
        "KeyDown 18", // Alt itself, before the menu opened
        "Timer at 1100 (menu open)",
        "Timer at 1200 (menu open)",
        "Close (menu open)",
        "Timer at 1300 (menu open)",
        "KeyDown 37",
    };
    EXPECT_EQ(pump.events.calls, want);
}

TEST(Pump, ItemsChosenInTheMenuRunOnceItHasClosed) {
    Pump pump;
    pump.tk.now = 50;
    // Alt+O, then S: the sound item runs, with the menu already closed.
    for (InputEvent ev :
         {KeyDown(vk::Menu), AltKey('O'), KeyUp('O'), KeyUp(vk::Menu), KeyDown('S'), KeyUp('S')})
        pump.tk.Push(ev);
    pump();
    const std::vector<std::string> want = {"KeyDown 18", Click(MenuId::mnuOpSe), "KeyUp 83"};
    EXPECT_EQ(pump.events.calls, want);
    EXPECT_FALSE(MenuIsActive(pump.form.menu));
}

TEST(Pump, LosingTheFocusClosesTheMenuAndForgetsAnAltTab) {
    {
        // A menu left open when the window loses the focus closes, and the pump returns.
        Pump pump;
        pump.tk.now = 50;
        pump.tk.Push(KeyDown(vk::F10));
        pump.tk.Push(KeyUp(vk::F10));
        pump.tk.At(2, InputEvent{EventKind::FocusLost});
        pump();
        EXPECT_FALSE(MenuIsActive(pump.form.menu));
        EXPECT_TRUE(pump.events.calls.empty());
    }
    {
        // The Alt of an Alt+Tab, whichever window saw it go down: its release back here is no
        // Alt pressed alone, and opens no menu; the keys go on to the game.
        for (bool downHere : {true, false}) {
            SCOPED_TRACE(downHere ? "Alt down here" : "Alt down before the focus came back");
            Pump pump;
            pump.tk.now = 50;
            pump.tk.idleBudget = 1000; // a menu that opened would wait for keys that never come
            const InputEvent lost{EventKind::FocusLost}, gained{EventKind::FocusGained};
            std::vector<InputEvent> evs = {KeyDown(vk::Menu), lost, gained};
            if (!downHere) evs = {lost, KeyDown(vk::Menu), gained};
            for (InputEvent ev : evs) pump.tk.Push(ev);
            pump.tk.Push(KeyUp(vk::Menu));
            pump.tk.Push(KeyDown(vk::Left));
            pump();
            EXPECT_FALSE(MenuIsActive(pump.form.menu));
            EXPECT_EQ(pump.events.calls.back(), "KeyDown 37");
        }
    }
}

} // namespace
} // namespace varo
