/*
 * Turns the game's menu data into a Win32 menu and maps command ids back to places in that data.
 * Building and syncing both number items by their position in the bar, so a bar whose menus or
 * items move after the build no longer matches its native menu. Check marks and enabled states are
 * set by the sync alone, which the build runs as its last step.
 */
#include "gfx/win32/native_menu.h"

#include "gfx/win32/utf16.h"

namespace varo {

namespace {

constexpr unsigned kFirstCommand = 1000;
// An item index must stay below this, or ids collide: menu 0, item 100 would get 1100, which is
// also menu 1, item 0.
constexpr unsigned kItemsPerMenu = 100;

} // namespace

unsigned MenuCommandId(int menu, int item) {
    return kFirstCommand + static_cast<unsigned>(menu) * kItemsPerMenu +
           static_cast<unsigned>(item);
}

std::optional<MenuPlace> MenuPlaceOfCommand(const MenuBar& bar, unsigned id) {
    if (id < kFirstCommand) return std::nullopt;
    // Id 1203 leaves 203 after the base, so menu 2, item 3.
    MenuPlace place{static_cast<int>((id - kFirstCommand) / kItemsPerMenu),
                    static_cast<int>((id - kFirstCommand) % kItemsPerMenu)};
    // The arithmetic gives a place for any id from 1000 up; the bar decides whether an item is
    // there.
    if (MenuItemAt(bar, place.menu, place.item) == nullptr) return std::nullopt;
    return place;
}

std::wstring NativeCaption(const MenuItem& item) {
    std::wstring caption = Utf16FromUtf8(item.caption);
    if (!item.shortcut.empty()) caption += L"\t" + Utf16FromUtf8(item.shortcut);
    return caption;
}

HMENU BuildNativeMenu(const MenuBar& bar) {
    HMENU top = CreateMenu();
    for (std::size_t m = 0; m < bar.menus.size(); ++m) {
        const Menu& menu = bar.menus[m];
        HMENU drop = CreatePopupMenu();
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuItem& item = menu.items[i];
            if (item.separator()) {
                AppendMenuW(drop, MF_SEPARATOR, 0, nullptr);
                // A separator still uses up its index, so the ids after it keep matching positions
                // in menu.items.
                continue;
            }
            std::wstring caption = NativeCaption(item);
            AppendMenuW(drop, MF_STRING, MenuCommandId(static_cast<int>(m), static_cast<int>(i)),
                        caption.c_str());
        }
        std::wstring title = Utf16FromUtf8(menu.caption);
        // From here the bar owns the drop-down: destroying top destroys it too.
        AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(drop), title.c_str());
    }
    SyncNativeMenu(top, bar);
    return top;
}

void SyncNativeMenu(HMENU top, const MenuBar& bar) {
    for (std::size_t m = 0; m < bar.menus.size(); ++m) {
        const Menu& menu = bar.menus[m];
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuItem& item = menu.items[i];
            if (item.separator()) continue;
            UINT id = MenuCommandId(static_cast<int>(m), static_cast<int>(i));
            // By command, the search goes down into the drop-downs, so the top handle is enough.
            CheckMenuItem(top, id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
            EnableMenuItem(top, id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
}

} // namespace varo
