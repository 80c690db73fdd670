#include "gfx/menubar.h"

#include <algorithm>
#include <cctype>

namespace varo {

namespace {

// The classic menu face; the text backends map it to a face with Japanese glyphs.
const FontSpec kMenuFont{"MS UI Gothic", 9};

// The classic light-grey scheme.
constexpr std::uint32_t kFace = Rgb(212, 208, 200);
constexpr std::uint32_t kShadow = Rgb(128, 128, 128);
constexpr std::uint32_t kDarkShadow = Rgb(64, 64, 64);
constexpr std::uint32_t kSelection = Rgb(0, 0, 128);

constexpr int kTitlePad = 7;   // left and right of a title's text
constexpr int kDropBorder = 3; // two edge lines and one line of face
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 18; // caption starts this far into the box
constexpr int kShortcutGap = 20;
constexpr int kRightMargin = 14;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A caption with its "&" marker taken out ("&&" stands for a literal ampersand).
struct Caption {
    std::string shown;
    std::size_t accessAt = std::string::npos; // byte offset of the access letter in shown
    int accessKey = 0;                        // its virtual key code, 0 when there is none
};

Caption parseCaption(std::string_view s) {
    Caption c;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && c.accessAt == std::string::npos) {
                c.accessAt = c.shown.size();
                unsigned char ch = static_cast<unsigned char>(s[i]);
                if (std::isalnum(ch)) c.accessKey = std::toupper(ch);
            }
        }
        c.shown += s[i];
    }
    return c;
}

int accessKeyOf(std::string_view caption) { return parseCaption(caption).accessKey; }

std::size_t codePointLength(std::string_view s, std::size_t at) {
    std::size_t n = 1;
    while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// An empty caption (most items have no shortcut) draws nothing and needs no toolkit call.
const TextBitmap& render(TextCache& text, Toolkit& tk, std::string_view s) {
    static const TextBitmap empty;
    return s.empty() ? empty : RenderCached(text, tk, kMenuFont, s);
}

int textWidth(TextCache& text, Toolkit& tk, std::string_view s) { return render(text, tk, s).w; }

std::vector<Rect> titleRects(const MenuBar& bar, Toolkit& tk, TextCache& text) {
    std::vector<Rect> rects;
    int x = 0;
    for (const Menu& m : bar.menus) {
        int w = textWidth(text, tk, parseCaption(m.caption).shown) + 2 * kTitlePad;
        rects.push_back({x, 0, w, kMenuBarHeight});
        x += w;
    }
    return rects;
}

struct DropLayout {
    Rect box;
    std::vector<Rect> items; // one per item, separators included
};

DropLayout layoutDrop(const MenuBar& bar, int menu, Toolkit& tk, TextCache& text) {
    const Menu& m = bar.menus[menu];
    int captionW = 0, shortcutW = 0, h = 0;
    for (const MenuItem& it : m.items) {
        if (it.separator()) {
            h += kSeparatorHeight;
            continue;
        }
        h += kItemHeight;
        captionW = std::max(captionW, textWidth(text, tk, parseCaption(it.caption).shown));
        shortcutW = std::max(shortcutW, textWidth(text, tk, it.shortcut));
    }
    DropLayout d;
    int w = kDropBorder + kCheckColumn + captionW + (shortcutW ? kShortcutGap + shortcutW : 0) +
            kRightMargin + kDropBorder;
    int x = titleRects(bar, tk, text)[menu].x;
    // Stay inside the window when the drop-down is wider than the room right of its title.
    x = std::max(0, std::min(x, kWindowWidth - w));
    d.box = {x, kMenuBarHeight, w, h + 2 * kDropBorder};
    int y = d.box.y + kDropBorder;
    for (const MenuItem& it : m.items) {
        int ih = it.separator() ? kSeparatorHeight : kItemHeight;
        d.items.push_back({x + kDropBorder, y, w - 2 * kDropBorder, ih});
        y += ih;
    }
    return d;
}

bool isSelectable(const MenuItem& it) { return it.enabled && !it.separator(); }

int firstSelectable(const Menu& m) {
    for (std::size_t i = 0; i < m.items.size(); ++i)
        if (isSelectable(m.items[i])) return static_cast<int>(i);
    return -1;
}

// The next selectable item from `from` in direction dir, wrapping; from may be -1 (none yet).
int stepSelectable(const Menu& m, int from, int dir) {
    int n = static_cast<int>(m.items.size());
    if (n == 0) return -1;
    int i = from < 0 ? (dir > 0 ? -1 : n) : from;
    for (int k = 0; k < n; ++k) {
        i = ((i + dir) % n + n) % n;
        if (isSelectable(m.items[i])) return i;
    }
    return from;
}

int wrap(int i, int n) { return ((i % n) + n) % n; }

void openMenu(MenuBar& bar, int menu, bool byKeyboard) {
    bar.open = menu;
    bar.selected = -1;
    bar.hot = byKeyboard ? firstSelectable(bar.menus[menu]) : -1;
}

void closeAll(MenuBar& bar) {
    bar.open = bar.hot = bar.selected = -1;
    bar.altDown = false;
}

MenuResult fire(MenuBar& bar, int item) {
    const MenuItem* it = &bar.menus[bar.open].items[item];
    closeAll(bar);
    return {true, it};
}

int titleWithKey(const MenuBar& bar, int key) {
    for (std::size_t i = 0; i < bar.menus.size(); ++i)
        if (accessKeyOf(bar.menus[i].caption) == key) return static_cast<int>(i);
    return -1;
}

MenuResult keyDownInactive(MenuBar& bar, const InputEvent& ev) {
    if (ev.key == vk::Menu) {
        // The game sees the Alt press too; only its release on its own activates the bar.
        bar.altDown = true;
        return {};
    }
    bar.altDown = false;
    if (bar.menus.empty()) return {};
    if (ev.key == vk::F10) {
        bar.selected = 0;
        return {true};
    }
    if (ev.alt) {
        int m = titleWithKey(bar, ev.key);
        if (m >= 0) {
            openMenu(bar, m, true);
            return {true};
        }
    }
    return {};
}

MenuResult keyDownActive(MenuBar& bar, const InputEvent& ev) {
    int n = static_cast<int>(bar.menus.size());
    if (ev.key == vk::Menu || ev.key == vk::F10) {
        closeAll(bar);
        return {true};
    }
    if (bar.open < 0) {
        switch (ev.key) {
        case vk::Left: bar.selected = wrap(bar.selected - 1, n); break;
        case vk::Right: bar.selected = wrap(bar.selected + 1, n); break;
        case vk::Down:
        case vk::Return: openMenu(bar, bar.selected, true); break;
        case vk::Escape: bar.selected = -1; break;
        default:
            if (int m = titleWithKey(bar, ev.key); m >= 0) openMenu(bar, m, true);
        }
        return {true};
    }
    const Menu& menu = bar.menus[bar.open];
    switch (ev.key) {
    case vk::Left: openMenu(bar, wrap(bar.open - 1, n), true); break;
    case vk::Right: openMenu(bar, wrap(bar.open + 1, n), true); break;
    case vk::Up: bar.hot = stepSelectable(menu, bar.hot, -1); break;
    case vk::Down: bar.hot = stepSelectable(menu, bar.hot, +1); break;
    case vk::Return:
        if (bar.hot >= 0) return fire(bar, bar.hot);
        break;
    case vk::Escape:
        bar.selected = bar.open;
        bar.open = bar.hot = -1;
        break;
    default:
        for (std::size_t i = 0; i < menu.items.size(); ++i)
            if (isSelectable(menu.items[i]) && accessKeyOf(menu.items[i].caption) == ev.key)
                return fire(bar, static_cast<int>(i));
    }
    return {true};
}

MenuResult mouseEvent(MenuBar& bar, const InputEvent& ev, Toolkit& tk, TextCache& text) {
    bool inBar = ev.y >= 0 && ev.y < kMenuBarHeight && ev.x >= 0 && ev.x < kWindowWidth;
    int title = -1;
    if (inBar) {
        std::vector<Rect> titles = titleRects(bar, tk, text);
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i].contains(ev.x, ev.y)) title = static_cast<int>(i);
    }
    bool left = (ev.buttons & 1) != 0;
    if (ev.kind == EventKind::MouseDown) bar.altDown = false;

    if (!MenuIsActive(bar)) {
        if (ev.kind == EventKind::MouseDown && left && title >= 0) openMenu(bar, title, false);
        // The bar is not client area: the game never sees presses on it.
        return {inBar};
    }

    int item = -1;
    bool inDrop = false;
    if (bar.open >= 0) {
        DropLayout d = layoutDrop(bar, bar.open, tk, text);
        inDrop = d.box.contains(ev.x, ev.y);
        for (std::size_t i = 0; i < d.items.size(); ++i)
            if (d.items[i].contains(ev.x, ev.y) && isSelectable(bar.menus[bar.open].items[i]))
                item = static_cast<int>(i);
    }

    switch (ev.kind) {
    case EventKind::MouseMove:
        if (title >= 0) {
            if (bar.open >= 0 && title != bar.open) openMenu(bar, title, false);
            if (bar.open < 0) bar.selected = title;
        } else if (inDrop) {
            bar.hot = item;
        }
        break;
    case EventKind::MouseDown:
        if (title >= 0) {
            if (title == bar.open)
                closeAll(bar);
            else
                openMenu(bar, title, false);
        } else if (inDrop) {
            if (left && item >= 0) return fire(bar, item);
        } else {
            closeAll(bar);
        }
        break;
    default: // MouseUp: releasing over an item after dragging down from the title chooses it
        if (left && item >= 0) return fire(bar, item);
    }
    return {true};
}

// Drawing

void fillRect(Image& img, Rect r, std::uint32_t c) {
    int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, img.w);
    int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, img.h);
    for (int y = y0; y < y1; ++y) std::fill(img.row(y) + x0, img.row(y) + std::max(x0, x1), c);
}

void hLine(Image& img, int x, int y, int w, std::uint32_t c) { fillRect(img, {x, y, w, 1}, c); }
void vLine(Image& img, int x, int y, int h, std::uint32_t c) { fillRect(img, {x, y, 1, h}, c); }

void frame(Image& img, Rect r, std::uint32_t topLeft, std::uint32_t bottomRight) {
    hLine(img, r.x, r.y, r.w - 1, topLeft);
    vLine(img, r.x, r.y, r.h - 1, topLeft);
    hLine(img, r.x, r.y + r.h - 1, r.w, bottomRight);
    vLine(img, r.x + r.w - 1, r.y, r.h, bottomRight);
}

// Found from the access letter's own ink, so the underline keeps to the baseline of whatever face
// the toolkit picked; one clear row between them, or an underlined F reads as an E.
int underlineRow(const TextBitmap& t, int x0, int x1) {
    for (int y = t.h - 1; y >= 0; --y)
        for (int x = std::max(x0, 0); x < std::min(x1, t.w); ++x)
            if (t.alpha[static_cast<std::size_t>(y) * t.w + x]) return y + 2;
    return t.h + 1;
}

// Draws a caption with its access letter underlined; `y` is the top of a line `lineH` tall.
void drawCaption(Image& img, Toolkit& tk, TextCache& text, const Caption& c, int x, int y,
                 int lineH, std::uint32_t colour) {
    const TextBitmap& t = render(text, tk, c.shown);
    int top = y + (lineH - t.h) / 2;
    DrawText(img, x, top, t, colour);
    if (c.accessAt == std::string::npos) return;
    std::string_view shown = c.shown;
    int ux0 = textWidth(text, tk, shown.substr(0, c.accessAt));
    int ux1 = textWidth(text, tk, shown.substr(0, c.accessAt + codePointLength(shown, c.accessAt)));
    hLine(img, x + ux0, top + underlineRow(t, ux0, ux1), ux1 - ux0, colour);
}

// A disabled caption is grey, embossed with a white copy one pixel down and right.
void drawItemText(Image& img, Toolkit& tk, TextCache& text, const Caption& c, int x, int y,
                  int lineH, bool enabled, std::uint32_t colour) {
    if (!enabled) {
        drawCaption(img, tk, text, c, x + 1, y + 1, lineH, kWhite);
        colour = kShadow;
    }
    drawCaption(img, tk, text, c, x, y, lineH, colour);
}

void drawCheck(Image& img, int x, int y, std::uint32_t c) {
    static const char* const kTick[] = {
        "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
    };
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            if (kTick[j][i] == '#') fillRect(img, {x + i, y + j, 1, 1}, c);
}

void drawDrop(const MenuBar& bar, Image& img, Toolkit& tk, TextCache& text) {
    const Menu& m = bar.menus[bar.open];
    DropLayout d = layoutDrop(bar, bar.open, tk, text);
    Rect b = d.box;
    fillRect(img, b, kFace);
    frame(img, b, kFace, kDarkShadow);
    frame(img, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, kWhite, kShadow);
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        const MenuItem& it = m.items[i];
        Rect r = d.items[i];
        if (it.separator()) {
            int y = r.y + r.h / 2 - 1;
            hLine(img, r.x + 1, y, r.w - 2, kShadow);
            hLine(img, r.x + 1, y + 1, r.w - 2, kWhite);
            continue;
        }
        bool hot = static_cast<int>(i) == bar.hot;
        if (hot) fillRect(img, r, kSelection);
        std::uint32_t ink = hot ? kWhite : kBlack;
        if (it.checked) {
            int cx = r.x + (kCheckColumn - 7) / 2, cy = r.y + (r.h - 7) / 2;
            if (!it.enabled) drawCheck(img, cx + 1, cy + 1, kWhite);
            drawCheck(img, cx, cy, it.enabled ? ink : kShadow);
        }
        drawItemText(img, tk, text, parseCaption(it.caption), r.x + kCheckColumn, r.y, r.h,
                     it.enabled, ink);
        if (!it.shortcut.empty()) {
            int sx = r.x + r.w - kRightMargin - textWidth(text, tk, it.shortcut);
            drawItemText(img, tk, text, Caption{it.shortcut}, sx, r.y, r.h, it.enabled, ink);
        }
    }
}

} // namespace

bool MenuIsActive(const MenuBar& bar) { return bar.open >= 0 || bar.selected >= 0; }

MenuResult MenuHandleEvent(MenuBar& bar, const InputEvent& ev, Toolkit& tk, TextCache& text) {
    switch (ev.kind) {
    case EventKind::KeyDown:
        return MenuIsActive(bar) ? keyDownActive(bar, ev) : keyDownInactive(bar, ev);
    case EventKind::KeyUp:
        if (MenuIsActive(bar)) return {true};
        if (ev.key == vk::Menu && bar.altDown && !bar.menus.empty()) {
            bar.altDown = false;
            bar.selected = 0;
            return {true};
        }
        return {};
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove: return mouseEvent(bar, ev, tk, text);
    case EventKind::FocusLost:
        // As the platform's own menus do: a menu left open would hold the game still, and
        // the Alt of an Alt+Tab was never Alt pressed alone.
        closeAll(bar);
        return {};
    case EventKind::FocusGained:
        // An Alt that went down in another window is released here, and is not ours either.
        bar.altDown = false;
        return {};
    default: return {}; // closing the window and joystick news go to the game even now
    }
}

void DrawMenuBar(const MenuBar& bar, Image& window, Toolkit& tk, TextCache& text) {
    fillRect(window, {0, 0, window.w, kMenuBarHeight}, kFace);
    std::vector<Rect> titles = titleRects(bar, tk, text);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Rect r = titles[i];
        Rect edge{r.x, r.y + 1, r.w, r.h - 2};
        // An open title looks pressed in (its text shifts with it); a title chosen from the
        // keyboard stands out raised.
        int shift = 0;
        if (static_cast<int>(i) == bar.open) {
            frame(window, edge, kShadow, kWhite);
            shift = 1;
        } else if (static_cast<int>(i) == bar.selected) {
            frame(window, edge, kWhite, kShadow);
        }
        drawCaption(window, tk, text, parseCaption(bar.menus[i].caption), r.x + kTitlePad + shift,
                    r.y + shift, r.h, kBlack);
    }
    if (bar.open >= 0) drawDrop(bar, window, tk, text);
}

MenuItem* FindMenuItem(MenuBar& bar, MenuId id) {
    for (Menu& m : bar.menus)
        for (MenuItem& it : m.items)
            if (it.id == id) return &it;
    return nullptr;
}

const MenuItem* FindMenuItem(const MenuBar& bar, MenuId id) {
    return FindMenuItem(const_cast<MenuBar&>(bar), id);
}

const MenuItem* FindShortcut(const MenuBar& bar, int key) {
    for (const Menu& m : bar.menus)
        for (const MenuItem& it : m.items)
            if (it.shortcutKey == key && key != 0 && it.enabled) return &it;
    return nullptr;
}

const MenuItem* MenuItemAt(const MenuBar& bar, int menu, int item) {
    if (menu < 0 || menu >= static_cast<int>(bar.menus.size())) return nullptr;
    const auto& items = bar.menus[static_cast<std::size_t>(menu)].items;
    if (item < 0 || item >= static_cast<int>(items.size())) return nullptr;
    const MenuItem& m = items[static_cast<std::size_t>(item)];
    return m.separator() ? nullptr : &m;
}

} // namespace varo
