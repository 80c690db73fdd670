#pragma once

// The recording of every game: begun as a game starts from the title, kept in the replay folder
// as it ends, and kept at the exit too.

#include "game/game.h"
#include "gfx/pump.h"
#include "replay/recorder.h"

#include <string>

namespace varo {

// Records each game that g plays through `recorder` into a folder, while it lives.
class Recording {
  public:
    // Where the folder cannot be made or written, says so once on stderr and records nothing.
    Recording(Game& g, ReplayRecorder& recorder, std::string folder);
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
    bool on_ = false;
};

// What a checkpoint holds of the game.
ReplayCheck CheckOf(const Game& g);
// The version and platform that a recording names.
std::string GameVersion();
std::string PlatformName();

} // namespace varo
