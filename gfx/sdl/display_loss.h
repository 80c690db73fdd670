#pragma once

#include <SDL.h>

#include <functional>

namespace varo {

// Losing the X server (it stopped, or xkill closed the game's connection) makes Xlib call one
// handler for the whole process. Its default ends the process through exit(), whose handlers
// (fontconfig's, FreeType's) then run while the font thread may still be inside them; a handler
// that returns sends Xlib back into a write loop that retries for ever, or into a wait for an
// event that never comes. Ours does neither: it runs the save of the window that lives, if any,
// and ends the process with _exit. Install it before anything can open the display.
void InstallDisplayLossHandler();

// The window's part in that: what a loss saves, and whether the process is already on its way
// out. Other video drivers are left alone.
class DisplayLoss {
  public:
    explicit DisplayLoss(SDL_Window* window);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // Only ever true inside the save a loss runs: nothing may talk to the display then.
    bool Happened() const { return state_.happened; }
    // The settings are saved and the toolkit is closing its window: a loss from now on ends the
    // process at once.
    void Ending() { state_.ending = true; }
    // What a loss runs before the process ends (the game's exit path, which ends it itself).
    void OnLoss(std::function<void()> save) { state_.save = std::move(save); }

    struct State {
        bool happened = false, ending = false;
        std::function<void()> save;
    };

  private:
    State state_;
    bool watched_ = false;
};

// Ends the process at once, without the exit handlers of the libraries, any of which may still
// try the display or be in use on another thread.
[[noreturn]] void EndAfterDisplayLoss();

} // namespace varo
