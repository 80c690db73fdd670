#pragma once

// A toolkit without a window: a virtual millisecond clock, a scripted queue of input events and
// the composed window picture kept as pixels. Tests and benchmarks run the game on it.

#include "gfx/toolkit.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

namespace varo {

// Thrown by Present when the frame limit set with StopAtPresent is reached.
struct HeadlessStop {};
// Thrown by EndProcess: the game asked to end the process.
struct ProcessEnded {};
// Thrown by PollEvent or WaitEvent when the game has waited idleBudget times in a row for input
// that will never come: nothing left in the script and no frame limit ahead to reach. A loop that
// should have returned (or a menu left open) then fails at once instead of spinning forever.
struct HeadlessIdle : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessToolkit : public ToolkitBackend {
  public:
    using TextFn = std::function<TextBitmap(const FontSpec&, std::string_view)>;
    explicit HeadlessToolkit(TextFn text = {}) : text_(std::move(text)) {}

    // Delivers the event at the first poll after `present` pictures have been presented.
    void At(int present, const InputEvent& ev) { script_.push_back({present, ev}); }
    void Push(const InputEvent& ev) { At(0, ev); }
    void StopAtPresent(int n) { stopAt_ = n; }
    // The key's state as the system reports it, without an event (focus elsewhere).
    void SetSystemKey(int key, bool down);

    std::uint32_t now = 0;    // the virtual clock
    std::uint32_t spinMs = 0; // how far the clock moves on a poll that finds nothing
    int presents = 0;
    bool keepPicture = true;
    Image picture; // the last presented window picture, composed (when keepPicture)
    std::string caption = "V ARO";
    bool shown = false;
    IconImage icon;
    int drags = 0;
    std::vector<PictureRect> dragAreas;
    bool menuActive = false; // what the pump last said of the menu bar
    int menuActivations = 0;
    int soundsPlayed = 0;                    // a count, so that a long run does not grow
    std::span<const std::uint8_t> lastSound; // the last sound played
    unsigned numDevs = 0;                    // joyGetNumDevs
    std::optional<JoyInfoEx> sticks[2];      // what each id answers; empty: unplugged
    std::string exeDir = "./";
    int idleBudget = 100'000; // waits in a row without progress before HeadlessIdle

    std::uint32_t TimeGetTime() override { return now; }
    bool PollEvent(InputEvent& ev) override;
    void WaitEvent(std::uint32_t ms) override;
    bool KeyIsDown(int key) override { return keys_.count(key) != 0; }
    void Present(const WindowFrame& frame) override;
    void ShowWindow() override { shown = true; }
    void SetCaption(std::string_view utf8) override { caption = utf8; }
    void SetWindowIcon(const IconImage& i) override { icon = i; }
    void BeginWindowDrag() override { ++drags; }
    void SetDragAreas(std::span<const PictureRect> areas) override {
        dragAreas.assign(areas.begin(), areas.end());
    }
    void SetMenuActive(bool active) override {
        menuActivations += active && !menuActive;
        menuActive = active;
    }
    TextBitmap RenderText(const FontSpec& font, std::string_view utf8) override;
    void PlaySound(std::span<const std::uint8_t> wav) override {
        ++soundsPlayed;
        lastSound = wav;
    }
    unsigned JoyGetNumDevs() override { return numDevs; }
    unsigned JoyGetPosEx(unsigned id, JoyInfoEx& info) override;
    std::string ExecutableDir() override { return exeDir; }
    [[noreturn]] void EndProcess() override { throw ProcessEnded{}; }

  private:
    struct Scripted {
        int present;
        InputEvent ev;
    };
    bool due() const;
    void idle();
    TextFn text_;
    std::deque<Scripted> script_;
    std::set<int> keys_;
    int stopAt_ = -1;
    int idle_ = 0; // polls and waits that found nothing, since the last sign of progress
};

// Script helpers.
InputEvent KeyDown(int key, bool repeat = false);
InputEvent KeyUp(int key);
InputEvent MouseDown(int x, int y, int buttons = 1);
InputEvent MouseUp(int x, int y, int buttons = 1);
InputEvent MouseMoveTo(int x, int y, int buttons = 0); // buttons held
// The key pressed with Alt held.
InputEvent AltKey(int key);
// An item chosen from a menu bar that the platform draws itself.
InputEvent MenuCommand(int menu, int item);

} // namespace varo
