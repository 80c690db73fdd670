#pragma once

// The base of a toolkit that passes every operation to another and changes only a few: what it
// does not override goes to the one it wraps, never to nothing.

#include "gfx/toolkit.h"

#include <cstdlib>

namespace varo {

class ForwardingToolkit : public Toolkit {
  public:
    explicit ForwardingToolkit(Toolkit& inner) : inner_(inner) {}

    std::uint32_t TimeGetTime() override { return inner_.TimeGetTime(); }
    bool PollEvent(InputEvent& ev) override { return inner_.PollEvent(ev); }
    void WaitEvent(std::uint32_t ms) override { inner_.WaitEvent(ms); }
    bool KeyIsDown(int key) override { return inner_.KeyIsDown(key); }
    void Present(const WindowFrame& frame) override { inner_.Present(frame); }
    void ShowWindow() override { inner_.ShowWindow(); }
    void SetCaption(std::string_view utf8) override { inner_.SetCaption(utf8); }
    void SetWindowIcon(const IconImage& icon) override { inner_.SetWindowIcon(icon); }
    void BeginWindowDrag() override { inner_.BeginWindowDrag(); }
    void SetDragAreas(std::span<const PictureRect> areas) override { inner_.SetDragAreas(areas); }
    void SetMenuActive(bool active) override { inner_.SetMenuActive(active); }
    bool ShowNativeMenu(const MenuBar& bar) override { return inner_.ShowNativeMenu(bar); }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return inner_.RenderText(font, utf8);
    }
    void PlaySound(std::span<const std::uint8_t> wav) override { inner_.PlaySound(wav); }
    unsigned JoyGetNumDevs() override { return inner_.JoyGetNumDevs(); }
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override {
        return inner_.JoyGetPosEx(id, info);
    }
    std::string ExecutableDir() override { return inner_.ExecutableDir(); }
    [[noreturn]] void EndProcess() override {
        inner_.EndProcess();
        std::abort(); // the inner one never returns either; the interface cannot say so
    }
    void SetSessionEndHandler(std::function<void()> handler) override {
        inner_.SetSessionEndHandler(std::move(handler));
    }

  protected:
    Toolkit& inner_;
};

} // namespace varo
