#include "app/startup.h"

#include "app/window_icon.h"
#include "assets/resources.h"
#include "game/play.h"
#include "game/screens.h"
#include "game/scroll.h"
#include "gfx/bitmap.h"
#include "gfx/sprites.h"
#include "input/joystick.h"
#include "shell/commands.h"
#include "shell/drag.h"
#include "shell/settings.h"

#include <cstdio>

namespace varo {

namespace {

// Large enough to stay sharp in a task bar; the window manager scales it down.
constexpr int kIconSize = 64;

// A damaged sheet does not stop the start: a white one of the expected size replaces it, large
// enough for ShipIcon, which needs 128 by 64.
Image loadSheet(int id, int w, int h) {
    if (auto img = DecodeBitmap(FindResource("BITMAP", id))) return *img;
    std::fprintf(stderr, "varo: built-in bitmap %d is damaged; drawing without it\n", id);
    return Image(w, h, kWhite);
}

// The window's load handler.
void Form_Load(Game& g) { InitJoystick(g); }

} // namespace

void PrepareGame(Game& g) {
    g.rng.SeedFromTimeOfDay();
    g.ReplaySeed = static_cast<std::int16_t>(Near(g.rng.Rnd()));
    g.rng.Rnd(-g.ReplaySeed);

    Form_Load(g);
    SetUpDragAreas(g);
    // The second detection is on purpose, not a slip: the load handler looked when the window
    // was made, and this look, just before the rest position is read, is the one that counts.
    // A stick that stopped answering in between disables the item or hands over to the other
    // id, so the rest position is never read from a stick that is gone.
    InitJoystick(g);
    ReadJoyCenter(g);

    g.SoundBytes = FindResource("STG_SOUND", 16);
    DecodeMap(g, FindResource("MAP", 16));
    g.form.MapPic = loadSheet(10, 160, 160);
    SetSpriteSheet(g.form, loadSheet(11, 256, 256));
    g.tk->SetWindowIcon(ShipIcon(g.form.ChrPic, kIconSize));
}

void StartUp(Game& g) {
    PrepareGame(g);

    if (g.SettingsPath.empty()) {
        SettingsFiles files = SettingsFilesFor(g.tk->ExecutableDir());
        g.SettingsPath = files.save;
        g.SettingsReadPath = files.read;
        g.SettingsOtherPath = files.other;
    }
    LoadSettings(g);
    // Only now: an end before the settings are read would save the defaults over them.
    g.tk->SetSessionEndHandler([&g] { ExitPath(g); });
    g.GameMode = 0;
}

void Main(Game& g) {
    StartUp(g);
    for (;;) {
        TitleScreen(g);
        g.loop->GameStarts();
        PlayGame(g);
        g.loop->GameEnded();
    }
}

} // namespace varo
