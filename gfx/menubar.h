#pragma once

#include "gfx/draw_text.h"
#include "gfx/toolkit.h"

#include <string>
#include <vector>

namespace varo {

// The menus and items of the window's menu bar, by their design names.
enum class MenuId {
    mnuFile,
    mnuNew,
    mnuSen1,
    mnuEnd,
    mnuOp,
    mnuOpSe,
    mnuOpSpeNo,
    mnuSen2,
    mnuUseJoy,
};

struct MenuItem {
    MenuId id = MenuId::mnuNew;
    std::string caption;  // "オープニング(&N)"; "-" for a separator
    std::string shortcut; // shown at the right edge, e.g. "F2"
    int shortcutKey = 0;  // the virtual key that runs the item from anywhere, 0 for none
    bool checked = false;
    bool enabled = true;
    bool separator() const { return caption == "-"; }
};

struct Menu {
    MenuId id = MenuId::mnuFile;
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

// The menu item with that id, or nullptr (a menu title is no item).
MenuItem* FindMenuItem(MenuBar& bar, MenuId id);
const MenuItem* FindMenuItem(const MenuBar& bar, MenuId id);
// The enabled item whose shortcut is that key, or nullptr.
const MenuItem* FindShortcut(const MenuBar& bar, int key);
// The item at that place of the bar, or nullptr (a separator is no item).
const MenuItem* MenuItemAt(const MenuBar& bar, int menu, int item);

} // namespace varo
