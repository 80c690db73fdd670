#pragma once

// The title and game-over screens, each with its own loop.

#include "game/game.h"

namespace varo {

// The title over the scrolling landscape; returns when GameMode leaves 0.
void TitleScreen(Game& g);
// Freezes the last picture in negative under "GAME OVER"; returns when GameMode leaves 2.
void GameOver(Game& g);

// Sets Display's pen, font and colour, as every text of the game does before it draws.
void SetPen(Game& g, int x, int y, const char* face, double points, bool bold, bool italic,
            std::uint32_t colour);

} // namespace varo
