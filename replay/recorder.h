#pragma once

// A toolkit that passes every call to the real one and, while a game is being recorded, writes
// down what the game read through it: the clock, the events, the key states, the sticks.

#include "gfx/toolkit.h"
#include "replay/format.h"

#include <functional>
#include <memory>

namespace varo {

// What a checkpoint holds besides the picture: a hash of the game's state, and whether the
// playfield is a picture of play (which holds no text, so it hashes the same on every platform).
struct ReplayCheck {
    std::uint64_t stateHash = 0;
    bool inPlay = false;
    std::int64_t score = 0; // what an end record holds when the recording stops at the bound
};

// The most a recording may hold: the reader's bounds, or smaller ones for a test.
struct ReplayBounds {
    std::uint64_t records = kReplayMaxRecords;
    std::size_t bytes = kReplayMaxBytes;
};

// The playfield's hash, as both the recording and the playback take it.
std::uint64_t PictureHash(const WindowFrame& frame);

class ReplayRecorder final : public Toolkit {
  public:
    explicit ReplayRecorder(Toolkit& inner, ReplayBounds bounds = {})
        : inner_(inner), bounds_(bounds) {}

    // Starts the record of one game; check() is asked for the game's state at each checkpoint.
    void Begin(const ReplayHeader& header, std::function<ReplayCheck()> check);
    // A game is being recorded, or was until its recording reached the bounds.
    bool recording() const { return writer_ != nullptr || !stopped_.empty(); }
    // Ends the record; the file's bytes, or nothing when no game was being recorded. A record
    // that reached the bounds ended there, with the score then, which endScore() tells.
    std::string End(ReplayEnd how, std::int64_t score);
    std::int64_t endScore() const { return endScore_; }
    // Runs just before the process ends, so that the game being played can still be kept.
    void OnEndProcess(std::function<void()> fn) { beforeEnd_ = std::move(fn); }
    // The bytes recorded so far: in the game under way, and in every game since the start.
    std::size_t bytes() const { return writer_ ? writer_->size() : 0; }
    std::uint64_t totalBytes() const { return total_ + bytes(); }

    std::uint32_t TimeGetTime() override;
    bool PollEvent(InputEvent& ev) override;
    void WaitEvent(std::uint32_t ms) override { inner_.WaitEvent(ms); }
    bool KeyIsDown(int key) override;
    void Present(const WindowFrame& frame) override;
    void ShowWindow() override { inner_.ShowWindow(); }
    void SetCaption(std::string_view utf8) override { inner_.SetCaption(utf8); }
    void SetWindowIcon(const IconImage& icon) override { inner_.SetWindowIcon(icon); }
    void BeginWindowDrag() override { inner_.BeginWindowDrag(); }
    void SetDragAreas(std::span<const PictureRect> areas) override { inner_.SetDragAreas(areas); }
    void SetMenuActive(bool active) override { inner_.SetMenuActive(active); }
    // Only where the menu bar is drawn hangs on this, never the game, so it is not recorded.
    bool ShowNativeMenu(const MenuBar& bar) override { return inner_.ShowNativeMenu(bar); }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override {
        return inner_.RenderText(font, utf8);
    }
    void PlaySound(std::span<const std::uint8_t> wav) override { inner_.PlaySound(wav); }
    unsigned JoyGetNumDevs() override;
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override;
    std::string ExecutableDir() override { return inner_.ExecutableDir(); }
    [[noreturn]] void EndProcess() override;
    void SetSessionEndHandler(std::function<void()> fn) override {
        inner_.SetSessionEndHandler(std::move(fn));
    }

  private:
    void add(const ReplayRecord& r);
    // Ends the record where one more reading could take it past the bounds.
    void stopAtTheBound();
    Toolkit& inner_;
    ReplayBounds bounds_;
    std::unique_ptr<ReplayWriter> writer_;
    std::uint64_t records_ = 0; // in the game under way
    std::string stopped_;       // the file of a record that reached the bounds
    std::int64_t endScore_ = 0;
    std::function<ReplayCheck()> check_;
    std::function<void()> beforeEnd_;
    std::uint64_t presents_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace varo
