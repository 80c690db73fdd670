#pragma once

// The recording of every game: begun as a game starts from the title, kept in the replay folder
// as it ends, and kept at the exit too.

#include "game/game.h"
#include "gfx/pump.h"
#include "replay/recorder.h"

#include <functional>
#include <string>

namespace varo {

// Records each game that g plays through `recorder` into a folder, while it lives.
class Recording {
  public:
    // Gets each game's recording as it ends, under its name in the folder, whether or not the
    // folder could keep it (the page offers it as a download).
    using Kept = std::function<void(const std::string& name, const std::string& bytes)>;
    // Where the folder cannot be made or written, says so once on stderr and records nothing.
    Recording(Game& g, ReplayRecorder& recorder, std::string folder, Kept kept = {});
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Whether games are recorded: the folder could be written.
    bool on() const { return on_; }
    // Starts recording the game that is about to be played.
    void Begin(const PumpState& pump);
    // Ends the recording of the game under way, if any, and keeps it in the folder.
    void End(ReplayEnd how);

  private:
    Game& g_;
    ReplayRecorder& recorder_;
    std::string folder_;
    Kept kept_;
    bool on_ = false;
};

// What a checkpoint holds of the game.
ReplayCheck CheckOf(const Game& g);
// The version and platform that a recording names.
std::string GameVersion();
std::string PlatformName();

} // namespace varo
