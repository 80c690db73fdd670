#pragma once

// The screen loops' services on the real window: the pump with the window's own handlers, the
// stick, the frame clock and the caption, the settings and the recording as a game starts and
// ends.

#include "game/game.h"
#include "gfx/pump.h"
#include "replay/recording.h"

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
    // Where each game is recorded, when it is.
    Recording* recording = nullptr;

  private:
    Game& g_;
};

} // namespace varo
