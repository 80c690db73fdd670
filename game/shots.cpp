/*
 * Steps both fixed shot tables, where state 1 marks a shot in flight and 0 a slot that
 * FirstFreeSlot can hand out again. The field n is the speed of a player's shot but the animation
 * frame, 0 to 3, of an enemy's.
 */
#include "game/shots.h"

#include "game/tables.h"
#include "gfx/sprites.h"

namespace varo {

void MoveShots(Game& g) {
    for (ShotRec& s : g.Shots) {
        if (s.state != 1) continue;
        DrawMasked(g.form, s.x, s.y, 3, 16, 0, 0, 6, 0);
        s.y = static_cast<std::int16_t>(s.y - s.n);
        // The shot speeds up by one pixel a step until it reaches 50.
        if (s.n < 50) s.n += 1;
        if (s.y < -10) s.state = 0;
    }
    for (ShotRec& s : g.EnemyShots) {
        if (s.state != 1) continue;
        DrawMasked(g.form, s.x, s.y, 10, 10, 10 * s.n, 128, 10 * s.n, 138);
        s.n = static_cast<std::int16_t>(s.n + 1 == 4 ? 0 : s.n + 1);
        s.y = static_cast<std::int16_t>(s.y + s.dy);
        s.x = static_cast<std::int16_t>(s.x + s.dx);
        if (s.y > 320) s.state = 0;
    }
}

void FireEnemyShot(Game& g, const CraftRec& craft) {
    ShotRec* s = FirstFreeSlot(g.EnemyShots);
    // With the table full, no shot is fired.
    if (!s) return;
    s->state = 1;
    s->x = static_cast<std::int16_t>(craft.x + 16);
    s->y = static_cast<std::int16_t>(craft.y + 32);
    s->dx = static_cast<std::int16_t>(Near(10.0 * g.rng.Rnd() - 5));
    s->dy = static_cast<std::int16_t>(Near(10.0 * g.rng.Rnd() + 10));
    s->n = 0;
}

} // namespace varo
