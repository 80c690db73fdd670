/*
 * Moves the ship five pixels a step on each axis and draws it, alternating PlayerFrame between 0
 * and 1.
 */
#include "game/ship.h"

#include "gfx/sprites.h"

#include <algorithm>

namespace varo {

void MovePlayer(Game& g) {
    g.PlayerDX = 0;
    g.PlayerDY = 0;
    if (g.UpHeld) g.PlayerDY -= 1;
    if (g.DownHeld) g.PlayerDY += 1;
    if (g.RightHeld) g.PlayerDX += 1;
    if (g.LeftHeld) g.PlayerDX -= 1;
    // The limits are 256 - 32 and 320 - 32, keeping the whole 32-pixel ship inside the playfield.
    g.PlayerX = std::clamp(g.PlayerX + 5 * g.PlayerDX, 0, 224);
    g.PlayerY = std::clamp(g.PlayerY + 5 * g.PlayerDY, 0, 288);

    int sheetX = ShipSheetX(g);
    DrawMasked(g.form, g.PlayerX, g.PlayerY, 32, 32, sheetX, 0, sheetX, 32);
    DrawMasked(g.form, g.PlayerX - 5, g.PlayerY + 12, 16, 16, 0, 32, 0, 48);
    DrawMasked(g.form, g.PlayerX + 30, g.PlayerY + 12, 16, 16, 0, 32, 0, 48);
    g.PlayerFrame = 1 - g.PlayerFrame;
}

} // namespace varo
