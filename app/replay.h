#pragma once

#include "game/game.h"
#include "gfx/pump.h"
#include "gfx/replay_recorder.h"

#include <string>

namespace varo {

// Records every game through `recorder` into `folder`; where the folder cannot be written, says
// so on stderr once and records nothing.
void StartRecorder(Game& g, ReplayRecorder& recorder, const std::string& folder);
// Starts recording the game that is about to be played, when there is a recorder.
void BeginRecording(Game& g, const PumpState& pump);
// Ends the recording of the game under way, if any, and keeps it in the replay folder.
void EndRecording(Game& g, ReplayEnd how);

// What `varo --replay FILE` does: plays the recorded game back on `screen`, in a window paced
// as it was played, or with `check` as fast as it can with nothing shown. Returns the exit
// status: 0 when every checkpoint matched (or the viewer stopped it), 1 at a difference, 2 when
// the file cannot be played.
int PlayReplay(Toolkit& screen, const std::string& path, bool check);

// The version and platform that a recording names.
std::string GameVersion();
std::string PlatformName();

} // namespace varo
