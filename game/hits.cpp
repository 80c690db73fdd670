/*
 * Settles one frame's collisions after everything has moved: enemy shots against the ship first,
 * then the player's shots against Scouts and Raiders. Hits change the records in place, so a craft
 * set to state 2 here is picked up by DrawExplosions on the next frame. Silhouettes go over
 * sprites already drawn, which is why this runs after the drawing routines.
 */
#include "game/hits.h"

#include "game/score_text.h"
#include "game/screens.h"
#include "game/ship.h"
#include "gfx/sprites.h"

#include <string>

namespace varo {

void PlayHitSound(Game& g) {
    if (MenuChecked(g.form, MenuId::mnuOpSe)) g.tk->PlaySound(g.SoundBytes);
}

void CheckHits(Game& g) {
    Form1& f = g.form;
    for (ShotRec& s : g.EnemyShots) {
        if (s.state != 1 || !ShotHitsShip(s.x - g.PlayerX, s.y - g.PlayerY)) continue;
        std::int32_t oldPower = g.Power;
        g.Power -= 1;
        // Life -1 means the last life is already spent. With Life 0 and Power 1, a hit leaves Life
        // -1 and Power 0, and the next one ends the game here, skipping the player's shots and the
        // score labels.
        if (g.Life == -1) {
            GameOver(g);
            return;
        }
        // Power 1 was the last point: with Life 3 the hit leaves Power 10 and Life 2.
        if (oldPower == 1) {
            g.Power = 10;
            g.Life -= 1;
            if (g.Life != -1)
                SetLabelCaption(f.LabelLIFE, std::to_string(g.Life));
            else
                g.Power = 0;
        }
        SetLabelCaption(f.LabelPOWER, std::to_string(g.Power));
        DrawSilhouette(f, g.PlayerX, g.PlayerY, 32, 32, ShipSheetX(g), 32);
        s.state = 0;
        g.FlashOn = true;
        PlayHitSound(g);
    }

    for (ShotRec& s : g.Shots) {
        if (s.state == 1) {
            // The scan goes on after a hit with the same position: overlapping Scouts all fall.
            for (CraftRec& c : g.Scouts) {
                if (c.state != 1 || !ShotHitsCraft(s.x - c.x, s.y - c.y)) continue;
                s.state = 0;
                c.state = 2;
                c.frame = 0;
                g.Score += 5;
                PlayHitSound(g);
            }
        }
        // Tested again because a Scout may have just used up the shot; such a shot cannot also hit
        // a Raider.
        if (s.state == 1) {
            for (CraftRec& c : g.Raiders) {
                if (c.state != 1 || !ShotHitsCraft(s.x - c.x, s.y - c.y)) continue;
                s.state = 0;
                c.hp -= 1;
                g.Score += 5;
                DrawSilhouette(f, c.x, c.y, 32, 32, 96 + 32 * c.frame, 96);
                // A Raider spawns with hp 3, so bringing one down scores 5 + 5 + 15 = 25.
                if (c.hp == 0) {
                    c.state = 2;
                    g.Score += 10;
                }
            }
        }
    }

    if (g.HiScore < g.Score) {
        g.HiScore = g.Score;
        SetLabelCaption(f.LabelHISCORE, ScoreText(g.HiScore));
    }
    SetLabelCaption(f.LabelSCORE, ScoreText(g.Score));
}

} // namespace varo
