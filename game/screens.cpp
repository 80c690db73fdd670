#include "game/screens.h"

#include "app/clock.h"
#include "app/events.h"
#include "app/game_end.h"
#include "game/scroll.h"
#include "gfx/sprites.h"
#include "input/joystick.h"

namespace varo {

void SetPen(Game& g, int x, int y, const char* face, double points, bool bold, bool italic,
            std::uint32_t colour) {
    Form1& f = g.form;
    f.CurrentX = x;
    f.CurrentY = y;
    f.font = FontSpec{face, points, bold, italic};
    f.ForeColor = colour;
}

void TitleScreen(Game& g) {
    FillBackground(g);
    ShowForm(g.form, *g.tk);
    std::int16_t b = 0;
    for (;;) {
        DoEvents(g);
        if (MenuChecked(g.form, MenuId::mnuUseJoy)) PollJoystick(g);
        if (g.FireHeld) g.GameMode = 1;
        if (g.GameMode != 0) return;
        if (!FrameGate(g)) continue;
        ScrollMap(g);
        SetPen(g, 30, 30, "Comic Sans MS", 48, true, true, Rgb(128, 0, 0));
        PrintOnDisplay(g.form, *g.tk, "VARO");
        if (++b > 50) b = 0;
        SetPen(g, 10, 250, "Modern", 15, true, false, kBlack);
        if (b > 25) PrintOnDisplay(g.form, *g.tk, "PUSH Z KEY TO START GAME !!");
        PresentWindow(g.form, *g.tk);
        ShowRate(g);
    }
}

void GameOver(Game& g) {
    g.GameMode = 2;
    if (g.FlashCount == 0) InvertPlayfield(g.form);
    SetPen(g, 0, 50, "Comic Sans MS", 30, true, true, Rgb(0, 0, 255));
    PrintOnDisplay(g.form, *g.tk, "GAME OVER");
    SetPen(g, 20, 250, "Modern", 15, true, false, Rgb(0, 0, 255));
    PrintOnDisplay(g.form, *g.tk, "PUSH F2 KEY TO OPENING !!");
    PresentWindow(g.form, *g.tk);
    GameEnded(g);
    for (;;) {
        DoEvents(g);
        if (g.GameMode != 2) return;
        if (FrameGate(g)) ShowRate(g);
    }
}

} // namespace varo
