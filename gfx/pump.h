#pragma once

// The window's event pump: it waits until the next frame is due, runs the modal menu loop and
// the 100 ms timer, and hands every event to the window's handlers through WindowEvents.

#include "gfx/form.h"
#include "gfx/toolkit.h"

#include <cstdint>

namespace varo {

// The handlers of the window's events, as the window's code defines them.
class WindowEvents {
  public:
    virtual void KeyDown(int key) = 0;
    virtual void KeyUp(int key) = 0;
    // The button went down on that control (client-area controls only, never the menu bar).
    virtual void MouseDown(Control control, int buttons) = 0;
    virtual void MenuClick(MenuId item) = 0;
    // The user closed the window, or the system asked the program to quit.
    virtual void Close() = 0;
    virtual void Timer() = 0;
    virtual void JoystickAdded() = 0;
    virtual void JoystickRemoved() = 0;

  protected:
    ~WindowEvents() = default;
};

struct PumpState {
    std::uint32_t TimerLast = 0; // last Timer1 tick
    bool FrameNotDue = false;    // the last frame test said no: the next pump may wait
};

// When the frame that the caller waits for is due: waitMs after lastFrameTime.
struct FrameSchedule {
    std::uint32_t lastFrameTime = 0;
    int waitMs = 0;
};

// Handles every waiting event, the 100 ms timer included, then returns. When the last frame
// test said no, it first sleeps until the frame is due (never past it). With frames due at most
// 50 ms apart the timer does not end that sleep: its tick runs at the frame's wake-up, before
// the frame.
void PumpEvents(PumpState& pump, Toolkit& tk, Form1& form, WindowEvents& events,
                FrameSchedule frame);

} // namespace varo
