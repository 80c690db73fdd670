#pragma once

// The game's side of a replay: its state when a recording begins, and the hash that the
// checkpoints compare.

#include "game/game.h"
#include "gfx/pump.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varo {

// The start state a recording holds: everything that play reads and its reset does not set, the
// seed and the settings first, then the pump's timer phase and whether its next pump waits.
// These two alone know its layout.
std::vector<std::int64_t> StartState(const Game& g, const PumpState& pump);
// Puts a recorded start state back; empty on success, otherwise what is wrong with it (and the
// game and the pump are then left as they were).
std::string RestoreStartState(Game& g, PumpState& pump, std::span<const std::int64_t> state);
// A hash of what decides how the game goes on: positions, score, life, power, the tables.
std::uint64_t StateHash(const Game& g);

} // namespace varo
