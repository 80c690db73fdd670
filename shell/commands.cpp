#include "shell/commands.h"

#include "shell/settings.h"

#include <cstdlib>

namespace varo {

bool MenuChecked(Game& g, std::string_view item) {
    const MenuItem* m = FindMenuItem(g.form.menu, item);
    return m && m->checked;
}

void SetMenuChecked(Game& g, std::string_view item, bool checked) {
    if (MenuItem* m = FindMenuItem(g.form.menu, item)) m->checked = checked;
}

void mnuNew_Click(Game& g) { g.GameMode = 0; }

void mnuEnd_Click(Game& g) { ExitPath(g); }

void mnuOpSe_Click(Game& g) { SetMenuChecked(g, "mnuOpSe", !MenuChecked(g, "mnuOpSe")); }

void mnuOpSpeNo_Click(Game& g) {
    bool checked = MenuChecked(g, "mnuOpSpeNo");
    g.WaitMs = checked ? 30 : 0;
    SetMenuChecked(g, "mnuOpSpeNo", !checked);
}

void mnuUseJoy_Click(Game& g) { SetMenuChecked(g, "mnuUseJoy", !MenuChecked(g, "mnuUseJoy")); }

void MenuClick(Game& g, std::string_view item) {
    if (item == "mnuNew")
        mnuNew_Click(g);
    else if (item == "mnuEnd")
        mnuEnd_Click(g);
    else if (item == "mnuOpSe")
        mnuOpSe_Click(g);
    else if (item == "mnuOpSpeNo")
        mnuOpSpeNo_Click(g);
    else if (item == "mnuUseJoy")
        mnuUseJoy_Click(g);
}

void Form_Unload(Game& g) { ExitPath(g); }

void ExitPath(Game& g) {
    SaveSettings(g);
    g.tk->EndProcess();
    std::abort(); // EndProcess never returns; the compiler cannot see that through the interface
}

} // namespace varo
