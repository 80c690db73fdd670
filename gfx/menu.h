#pragma once

#include "gfx/text.h"
#include "gfx/toolkit.h"

#include <string>
#include <vector>

namespace varo {

struct MenuItem {
    std::string name;     // "mnuNew"
    std::string caption;  // "オープニング(&N)"; "-" for a separator
    std::string shortcut; // shown at the right edge, e.g. "F2"
    bool checked = false;
    bool enabled = true;
    bool separator() const { return caption == "-"; }
};

struct Menu {
    std::string name;    // "mnuFile"
    std::string caption; // "ファイル(&F)"
    std::vector<MenuItem> items;
};

struct MenuBar {
    std::vector<Menu> menus;
    int open = -1;        // the menu whose drop-down is shown, -1 none
    int hot = -1;         // highlighted item of the open menu, -1 none
    int selected = -1;    // highlighted title while the bar is active without a drop-down (F10)
    bool altDown = false; // Alt pressed alone; its release activates the bar
};

// What an event did to the menu bar.
struct MenuResult {
    bool consumed = false;           // the event belonged to the menu and goes no further
    const MenuItem* fired = nullptr; // an enabled item was chosen; the bar is closed again
};

// Feeds one event to the menu bar. Mouse positions are window-picture pixels (menu bar at y 0).
// The menu bar is active (modal) while MenuIsActive() is true; the caller keeps feeding it events.
MenuResult MenuHandleEvent(MenuBar& bar, const InputEvent& ev, Toolkit& tk, TextCache& text);
bool MenuIsActive(const MenuBar& bar);

// Draws the bar across the top kMenuBarHeight lines of the window picture and, when a menu is
// open, its drop-down over the client area below it.
void DrawMenuBar(const MenuBar& bar, Image& window, Toolkit& tk, TextCache& text);

// The menu item with that name, or nullptr.
MenuItem* FindMenuItem(MenuBar& bar, std::string_view name);

} // namespace varo
