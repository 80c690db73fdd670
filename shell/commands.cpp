/*
 * Carries out the menu commands on the game state, with MenuClick routing an item to its handler.
 * The options keep their on or off state in the menu's check marks. The end command and closing
 * the window both go through ExitPath.
 */
#include "shell/commands.h"

#include "shell/settings.h"

#include <cstdlib>

namespace varo {

void mnuNew_Click(Game& g) { g.GameMode = 0; }

void mnuEnd_Click(Game& g) { ExitPath(g); }

void mnuOpSe_Click(Game& g) {
    SetMenuChecked(g.form, MenuId::mnuOpSe, !MenuChecked(g.form, MenuId::mnuOpSe));
}

void mnuOpSpeNo_Click(Game& g) {
    bool checked = MenuChecked(g.form, MenuId::mnuOpSpeNo);
    // Here checked is the state before the click: ticking the item sets WaitMs to 0, unticking it
    // sets 30.
    g.WaitMs = checked ? 30 : 0;
    SetMenuChecked(g.form, MenuId::mnuOpSpeNo, !checked);
}

void mnuUseJoy_Click(Game& g) {
    SetMenuChecked(g.form, MenuId::mnuUseJoy, !MenuChecked(g.form, MenuId::mnuUseJoy));
}

void MenuClick(Game& g, MenuId item) {
    switch (item) {
    case MenuId::mnuNew: mnuNew_Click(g); break;
    case MenuId::mnuEnd: mnuEnd_Click(g); break;
    case MenuId::mnuOpSe: mnuOpSe_Click(g); break;
    case MenuId::mnuOpSpeNo: mnuOpSpeNo_Click(g); break;
    case MenuId::mnuUseJoy: mnuUseJoy_Click(g); break;
    // Titles and separators have no command.
    case MenuId::mnuFile:
    case MenuId::mnuSen1:
    case MenuId::mnuOp:
    case MenuId::mnuSen2: break;
    }
}

void Form_Unload(Game& g) { ExitPath(g); }

void ExitPath(Game& g) {
    // Must come first, since nothing after EndProcess runs.
    SaveSettings(g);
    g.tk->EndProcess();
    std::abort(); // EndProcess never returns; the compiler cannot see that through the interface
}

} // namespace varo
