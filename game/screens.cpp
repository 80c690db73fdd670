/*
 * Runs the two waiting screens as blocking loops that pump events themselves and return when
 * GameMode changes. Text takes two calls: SetPen leaves position, font and colour in the form, and
 * PrintOnDisplay draws with them. PresentWindow then hands the finished picture to the toolkit.
 */
#include "game/screens.h"

#include "game/scroll.h"
#include "gfx/sprites.h"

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
        g.loop->DoEvents();
        if (MenuChecked(g.form, MenuId::mnuUseJoy)) g.loop->PollJoystick();
        if (g.FireHeld) g.GameMode = 1;
        if (g.GameMode != 0) return;
        if (!g.loop->FrameGate()) continue;
        ScrollMap(g);
        SetPen(g, 30, 30, "Comic Sans MS", 48, true, true, Rgb(128, 0, 0));
        PrintOnDisplay(g.form, *g.tk, "VARO");
        // b cycles through 0 to 50, so the prompt shows for 25 frames (26 to 50) and is hidden for
        // 26.
        if (++b > 50) b = 0;
        SetPen(g, 10, 250, "Modern", 15, true, false, kBlack);
        if (b > 25) PrintOnDisplay(g.form, *g.tk, "PUSH Z KEY TO START GAME !!");
        PresentWindow(g.form, *g.tk);
        g.loop->ShowRate();
    }
}

void GameOver(Game& g) {
    g.GameMode = 2;
    // A nonzero FlashCount means the last ScrollMap already copied the playfield inverted; a
    // second inversion would turn it back to normal.
    if (g.FlashCount == 0) InvertPlayfield(g.form);
    SetPen(g, 0, 50, "Comic Sans MS", 30, true, true, Rgb(0, 0, 255));
    PrintOnDisplay(g.form, *g.tk, "GAME OVER");
    SetPen(g, 20, 250, "Modern", 15, true, false, Rgb(0, 0, 255));
    PrintOnDisplay(g.form, *g.tk, "PUSH F2 KEY TO OPENING !!");
    PresentWindow(g.form, *g.tk);
    g.loop->GameEnded();
    for (;;) {
        g.loop->DoEvents();
        if (g.GameMode != 2) return;
        if (g.loop->FrameGate()) g.loop->ShowRate();
    }
}

} // namespace varo
