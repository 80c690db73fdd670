#include "app/game_end.h"

#include "shell/settings.h"

namespace varo {

void GameEnded(Game& g) { SaveNewHighScore(g); }

} // namespace varo
