#pragma once

// The screen loops' services on the real window: the pump with the window's own handlers, the
// stick, the frame clock and the caption.

#include "game/game.h"
#include "gfx/pump.h"

namespace varo {

class WindowLoop final : public LoopServices {
  public:
    // Serves g's loops (g.loop points here) while it lives.
    explicit WindowLoop(Game& g);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    void DoEvents() override;
    void PollJoystick() override;
    bool FrameGate() override;
    void ShowRate() override;
    void GameEnded() override;
    void GameStarts() override;

    // What the pump and the frame gate share: a frame that is not due lets the next pump wait.
    PumpState pump;

  private:
    Game& g_;
};

} // namespace varo
