#pragma once

// A toolkit for the benchmarks that play the real game by themselves: it forwards every
// operation to the real one, presses Z on the title screen and F2 on the game-over screen (the
// game reads them as it reads real key events) and keeps Z held, so that play fires all the time.

#include "game/game.h"
#include "gfx/forwarding_toolkit.h"

#include <memory>

namespace varo {

class AutoPlayToolkit : public ForwardingToolkit {
  public:
    explicit AutoPlayToolkit(std::unique_ptr<Toolkit> inner)
        : ForwardingToolkit(*inner), owned_(std::move(inner)) {}

    Game* game = nullptr;

    bool PollEvent(InputEvent& ev) override {
        if (game && game->GameMode != lastMode_) {
            lastMode_ = game->GameMode;
            if (lastMode_ == 0 || lastMode_ == 2) {
                ev = InputEvent{EventKind::KeyDown};
                ev.key = lastMode_ == 0 ? vk::Z : vk::F2;
                return true;
            }
        }
        return inner_.PollEvent(ev);
    }
    // Z held as a player would hold it, so the 100 ms key poll keeps the ship firing.
    bool KeyIsDown(int key) override { return key == vk::Z || inner_.KeyIsDown(key); }

  private:
    std::unique_ptr<Toolkit> owned_;
    int lastMode_ = -1;
};

} // namespace varo
