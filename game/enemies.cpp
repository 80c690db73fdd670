/*
 * Brings Scouts and Raiders into free table slots, flies them down the playfield, lets them fire,
 * and animates the ones that were shot. A slot's state carries a craft from spawn (1) through
 * explosion (2) back to free (0); the change to 2 is made by CheckHits. All chances come from the
 * one generator in Game, so adding, dropping or reordering a draw changes the rest of a seeded
 * game.
 */
#include "game/enemies.h"

#include "game/shots.h"
#include "game/tables.h"
#include "gfx/sprites.h"

namespace varo {

namespace {

void spawnScout(Game& g) {
    // True for draws from 0.2 up to 0.4, one in five. The draw is spent even when the table turns
    // out to be full.
    if (Floor(5.0 * g.rng.Rnd()) != 1) return;
    CraftRec* c = FirstFreeSlot(g.Scouts);
    if (!c) return;
    c->x = static_cast<std::int16_t>(Near(256.0 * g.rng.Rnd()));
    c->y = -32;
    // Gives -2 to 3; the two end values come up half as often as the others. dy below runs from 2
    // to 7 in the same way.
    c->dx = static_cast<std::int16_t>(Near(5.0 * g.rng.Rnd() - 2));
    c->dy = static_cast<std::int16_t>(Near(5.0 * g.rng.Rnd() + 2));
    c->state = 1;
    c->hp = 1;
    c->frame = 0;
}

void spawnRaider(Game& g) {
    if (Floor(25.0 * g.rng.Rnd()) != 1) return;
    CraftRec* c = FirstFreeSlot(g.Raiders);
    if (!c) return;
    c->x = static_cast<std::int16_t>(Near(256.0 * g.rng.Rnd()));
    c->y = -32;
    c->dy = static_cast<std::int16_t>(Near(5.0 * g.rng.Rnd() + 10));
    c->dx = 0;
    c->state = 1;
    c->hp = 3;
    c->frame = 0;
}

void maybeFire(Game& g, const CraftRec& c) {
    // With odds of 50 a draw below 0.02 fires, one chance in 50 for each craft and frame.
    if (Floor(g.rng.Rnd() * g.EnemyFireOdds) == 0) FireEnemyShot(g, c);
}

// A third of the way down, as the single-precision 320 / 3 compares: y >= 107.
constexpr float kSwerveLine = 320.0f / 3.0f;

} // namespace

void MoveEnemies(Game& g) {
    spawnScout(g);
    for (CraftRec& c : g.Scouts) {
        if (c.state != 1) continue;
        if (++c.frame == 3) c.frame = 0;
        DrawMasked(g.form, c.x, c.y, 32, 32, 32 * c.frame, 64, 32 * c.frame, 96);
        maybeFire(g, c);
        c.x = static_cast<std::int16_t>(c.x + c.dx);
        c.y = static_cast<std::int16_t>(c.y + c.dy);
        if (c.y > 320) c.state = 0;
    }

    // The steering below gives a dx from -30 to 30. A Raider that draws 0 still has dx 0, so it
    // draws again next frame.
    spawnRaider(g);
    // Free slots are steered too; a new Raider starts with dx 0, so it does not show.
    for (CraftRec& c : g.Raiders)
        if (static_cast<float>(c.y) > kSwerveLine && c.dx == 0)
            c.dx = static_cast<std::int16_t>(Near((20.0 * g.rng.Rnd() - 10) * 3));

    for (CraftRec& c : g.Raiders) {
        if (c.state != 1) continue;
        c.x = static_cast<std::int16_t>(c.x + c.dx);
        c.y = static_cast<std::int16_t>(c.y + c.dy);
        if (c.y > 320) c.state = 0; // still drawn, and may still fire, this frame
        c.frame = c.frame == 1 ? 0 : 1;
        DrawMasked(g.form, c.x, c.y, 32, 32, 96 + 32 * c.frame, 64, 96 + 32 * c.frame, 96);
        maybeFire(g, c);
    }
}

void DrawExplosions(Game& g) {
    for (auto* table : {&g.Scouts, &g.Raiders}) {
        for (CraftRec& c : *table) {
            if (c.state == 2) {
                // Picks the explosion picture from the count: 0 and 1 give picture 0, 2 to 4 give
                // 1, and 11 and 12 give 4. At 13 the slot is freed.
                int e = (c.frame + 1) / 3;
                DrawMasked(g.form, c.x, c.y, 32, 32, 48 + 32 * e, 128, 48 + 32 * e, 160);
                c.frame += 1;
            }
            if (c.frame == 13) c.state = 0;
        }
    }
}

} // namespace varo
