#pragma once

// What every screen loop asks of the program around it: the window's events, the stick, the
// frame clock and the rate in the caption, and what the program does as a game starts and ends.
// app/ answers for the real window; a test can script them.

namespace varo {

class LoopServices {
  public:
    // Runs the window's event pump once: every handler runs inside this call and nowhere else.
    virtual void DoEvents() = 0;
    // Reads the stick into the input flags; the loops call it only while mnuUseJoy is checked.
    virtual void PollJoystick() = 0;
    // True when a frame is due.
    virtual bool FrameGate() = 0;
    // Called at the end of every frame's work: the frame rate into the caption.
    virtual void ShowRate() = 0;
    // The game-over screen is up: the program keeps a new high score at once, not only at exit.
    virtual void GameEnded() = 0;
    // A game is about to start from the title: the program may begin recording it.
    virtual void GameStarts() = 0;

  protected:
    ~LoopServices() = default;
};

} // namespace varo
