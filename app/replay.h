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

// What a checkpoint holds of the game.
ReplayCheck CheckOf(const Game& g);
// The version and platform that a recording names.
std::string GameVersion();
std::string PlatformName();

} // namespace varo
