#pragma once

// A fresh game on the headless toolkit with nothing of the program around it: the built-in
// landscape, sheets and sound loaded as start-up loads them, the settings' defaults, a fixed
// seed, and the loops' services scripted (tests/scripted_loop.h). The rules' tests link only
// the game's libraries and the built-in resources with it.

#include "scripted_loop.h"

#include "assets/resources.h"
#include "game/game.h"
#include "game/score_text.h"
#include "game/scroll.h"
#include "gfx/bitmap.h"
#include "gfx/headless.h"
#include "gfx/sprites.h"

#include <memory>

namespace varo::test {

struct GameHarness {
    HeadlessToolkit tk;
    std::unique_ptr<Game> game = std::make_unique<Game>(tk);
    // Every pass a frame; a test stops the loops by stopping it, or serves its own on top.
    std::unique_ptr<ScriptedLoop> loop = std::make_unique<ScriptedLoop>(*game);

    explicit GameHarness(HeadlessToolkit::TextFn text = {}) : tk(std::move(text)) {
        // A loop that would never end fails at once instead, as the headless toolkit makes the
        // real pump's loops fail.
        loop->gate = [this, presents = -1, passes = 0]() mutable {
            if (tk.presents != presents) presents = tk.presents, passes = 0;
            if (++passes > 100000) throw HeadlessIdle("a loop ran 100000 passes without a picture");
            return true;
        };
        Game& g = *game;
        g.SoundBytes = FindResource("STG_SOUND", 16);
        DecodeMap(g, FindResource("MAP", 16));
        g.form.MapPic = DecodeBitmap(FindResource("BITMAP", 10)).value();
        SetSpriteSheet(g.form, DecodeBitmap(FindResource("BITMAP", 11)).value());
        // The settings' defaults, as a missing VARO.INI gives them, and no stick plugged in.
        SetLabelCaption(g.form.LabelHISCORE, ScoreText(g.HiScore));
        SetMenuChecked(g.form, MenuId::mnuOpSe, true);
        if (MenuItem* joy = FindMenuItem(g.form.menu, MenuId::mnuUseJoy)) joy->enabled = false;
        g.ReplaySeed = 1;
        g.rng.Rnd(-1);
    }
    Game& g() { return *game; }
    // F2 as its handler plays it: back to the title, at the first pump after that many pictures.
    void F2At(int present) {
        loop->step = [this, present] {
            if (tk.presents >= present) game->GameMode = 0;
        };
    }
};

} // namespace varo::test
