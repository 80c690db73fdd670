#pragma once

// A toolkit for the benchmarks that play the real game by themselves: it forwards every
// operation to the real one, presses Z on the title screen and F2 on the game-over screen (the
// game reads them as it reads real key events) and keeps Z held, so that play fires all the time.

#include "game/game.h"
#include "gfx/toolkit.h"

#include <cstdlib>
#include <memory>

namespace varo {

class AutoPlayToolkit : public Toolkit {
  public:
    explicit AutoPlayToolkit(std::unique_ptr<Toolkit> inner) : inner_(std::move(inner)) {}

    Game* game = nullptr;

    std::uint32_t TimeGetTime() override { return inner_->TimeGetTime(); }
    bool PollEvent(InputEvent& ev) override {
        if (game && game->GameMode != lastMode_) {
            lastMode_ = game->GameMode;
            if (lastMode_ == 0 || lastMode_ == 2) {
                ev = InputEvent{EventKind::KeyDown};
                ev.key = lastMode_ == 0 ? vk::Z : vk::F2;
                return true;
            }
        }
        return inner_->PollEvent(ev);
    }
    void WaitEvent(std::uint32_t ms) override { inner_->WaitEvent(ms); }
    // Z held as a player would hold it, so the 100 ms key poll keeps the ship firing.
    bool KeyIsDown(int key) override { return key == vk::Z || inner_->KeyIsDown(key); }
    void Present(const WindowFrame& window) override { inner_->Present(window); }
    void ShowWindow() override { inner_->ShowWindow(); }
    void SetCaption(std::string_view utf8) override { inner_->SetCaption(utf8); }
    void BeginWindowDrag() override { inner_->BeginWindowDrag(); }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return inner_->RenderText(font, utf8);
    }
    void PlaySound(std::span<const std::uint8_t> wav) override { inner_->PlaySound(wav); }
    unsigned JoyGetNumDevs() override { return inner_->JoyGetNumDevs(); }
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        return inner_->JoyGetPosEx(id, info);
    }
    std::string ExecutableDir() override { return inner_->ExecutableDir(); }
    [[noreturn]] void EndProcess() override {
        inner_->EndProcess();
        std::abort(); // the inner one never returns either; the interface cannot say so
    }

  private:
    std::unique_ptr<Toolkit> inner_;
    int lastMode_ = -1;
};

} // namespace varo
