/*
 * Runs a game from reset to finish: PlayGame resets the state, then pumps events and input and
 * plays a frame whenever the gate says one is due. Within a frame the order is also the drawing
 * order, and the hit check follows all movement so that it sees final positions.
 */
#include "game/play.h"

#include "game/enemies.h"
#include "game/hits.h"
#include "game/score_text.h"
#include "game/scroll.h"
#include "game/ship.h"
#include "game/shots.h"
#include "game/tables.h"

#include <string>

namespace varo {

void ResetGame(Game& g) {
    g.PlayerX = 112;
    g.PlayerY = 288;
    g.FireCooldown = 0;
    g.Power = 10;
    g.Life = 3;
    g.Score = 0;
    Form1& f = g.form;
    SetLabelCaption(f.LabelPOWER, "10");
    SetLabelCaption(f.LabelLIFE, std::to_string(g.Life));
    SetLabelCaption(f.LabelSCORE, ScoreText(g.Score));
    SetLabelCaption(f.LabelHISCORE, ScoreText(g.HiScore));
    // A seed of 1 reseeds the generator, so the game repeats. A seed of 0 passes 0, which leaves
    // the generator where it stood.
    g.rng.Rnd(-g.ReplaySeed);
    for (ShotRec& s : g.Shots) s.state = 0;
    for (ShotRec& s : g.EnemyShots) s.state = 0;
    for (CraftRec& c : g.Scouts) c.state = 0;
    for (CraftRec& c : g.Raiders) c.state = 0;
    FillBackground(g);
    MovePlayer(g);
    ShowForm(g.form, *g.tk);
}

// The count moves only while fire is held. From 0 the first volley comes on the fourth held frame,
// then one on every third.
void VolleyRule(Game& g) {
    if (!g.FireHeld) return;
    if (g.FireCooldown > 2) {
        const int at[3][2] = {{g.PlayerX + 14, g.PlayerY},
                              {g.PlayerX - 3, g.PlayerY + 5},
                              {g.PlayerX + 32, g.PlayerY + 5}};
        // The middle shot is placed first, so when slots run short the side shots are the ones
        // lost.
        for (const auto& p : at) {
            ShotRec* s = FirstFreeSlot(g.Shots);
            if (!s) continue;
            s->state = 1;
            s->n = 0;
            s->x = static_cast<std::int16_t>(p[0]);
            s->y = static_cast<std::int16_t>(p[1]);
        }
        g.FireCooldown = 0;
    }
    g.FireCooldown += 1;
}

void PlayFrame(Game& g) {
    VolleyRule(g);
    ScrollMap(g);
    MoveShots(g);
    MoveEnemies(g);
    DrawExplosions(g);
    MovePlayer(g);
    CheckHits(g);
    PresentWindow(g.form, *g.tk);
    g.loop->ShowRate();
}

void PlayGame(Game& g) {
    ResetGame(g);
    for (;;) {
        // Tested only here, so a frame already due still plays after an event handler changes the
        // mode.
        if (g.GameMode != 1) return;
        g.loop->DoEvents();
        if (MenuChecked(g.form, MenuId::mnuUseJoy)) g.loop->PollJoystick();
        if (!g.loop->FrameGate()) continue;
        PlayFrame(g);
    }
}

} // namespace varo
