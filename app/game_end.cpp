/*
 * Saves the high score, then ends the recording, with GameMode 2 marking a game over.
 */
#include "app/game_end.h"

#include "app/replay.h"
#include "shell/settings.h"

namespace varo {

void GameEnded(Game& g) {
    SaveNewHighScore(g);
    EndRecording(g, g.GameMode == 2 ? ReplayEnd::GameOver : ReplayEnd::Title);
}

} // namespace varo
