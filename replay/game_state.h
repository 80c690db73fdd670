#pragma once

// The game's side of a replay: its state when a recording begins, and the hash that the
// checkpoints compare.

#include "game/game.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varo {

// Everything that play reads and its reset does not set, the seed and the settings first.
std::vector<std::int64_t> StartState(const Game& g);
// Puts a recorded start state back; empty on success, otherwise what is wrong with it (and the
// game is then left as it was).
std::string RestoreStartState(Game& g, std::span<const std::int64_t> state);
// A hash of what decides how the game goes on: positions, score, life, power, the tables.
std::uint64_t StateHash(const Game& g);

} // namespace varo
