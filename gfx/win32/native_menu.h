#pragma once

// The window's menu bar as a native Win32 menu, built from the same menu data the game keeps.

#include "gfx/menubar.h"

#include <optional>
#include <string>

#include "gfx/win32/platform.h"

namespace varo {

// The WM_COMMAND id of an item, and back; ids start above the system's own.
unsigned MenuCommandId(int menu, int item);
struct MenuPlace {
    int menu = 0;
    int item = 0;
};
std::optional<MenuPlace> MenuPlaceOfCommand(const MenuBar& bar, unsigned id);

// The caption as the native menu shows it: UTF-16, the "&" access key kept, the shortcut after
// a tab so that the system aligns it at the right edge.
std::wstring NativeCaption(const MenuItem& item);

// A menu bar with one drop-down per menu, its check marks and enabled states set.
HMENU BuildNativeMenu(const MenuBar& bar);
// Sets the check marks and enabled states of a menu that BuildNativeMenu made from this bar.
void SyncNativeMenu(HMENU menu, const MenuBar& bar);

} // namespace varo
