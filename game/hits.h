#pragma once

// The hit rules: damage, score, the side panel's numbers and the hit sound.

#include "game/game.h"

namespace varo {

// Enemy shots against the ship, then the player's shots against Scouts and Raiders, with
// damage, score, the side panel, the flash, the sound and, at the last hit, the game over.
void CheckHits(Game& g);
// The hit sound, when the sound-effects item is checked.
void PlayHitSound(Game& g);

// Strict hit boxes on the difference of the two top-left corners.
constexpr bool ShotHitsShip(int dx, int dy) { return 5 < dx && dx < 20 && 5 < dy && dy < 20; }
constexpr bool ShotHitsCraft(int dx, int dy) { return 5 < dx && dx < 30 && 5 < dy && dy < 30; }

} // namespace varo
