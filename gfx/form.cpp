#include "gfx/form.h"

#include "gfx/bitblt.h"

#include <algorithm>
#include <utility>

namespace varo {

namespace {

// The panel labels use a narrow stroke face with the OEM character set.
const FontSpec kPanelFont{"Modern", 18, true, false};

MenuItem item(MenuId id, const char* caption) {
    MenuItem m;
    m.id = id;
    m.caption = caption;
    return m;
}

Menu fileMenu() {
    MenuItem opening = item(MenuId::mnuNew, "オープニング(&N)");
    opening.shortcut = "F2";
    opening.shortcutKey = vk::F2;
    return {MenuId::mnuFile,
            "ファイル(&F)",
            {opening, item(MenuId::mnuSen1, "-"), item(MenuId::mnuEnd, "終了(&E)")}};
}

Menu optionMenu() {
    MenuItem se = item(MenuId::mnuOpSe, "効果音(&S)");
    se.checked = true;
    return {MenuId::mnuOp,
            "オプション(&O)",
            {se, item(MenuId::mnuOpSpeNo, "ノーウェイト"), item(MenuId::mnuSen2, "-"),
             item(MenuId::mnuUseJoy, "ジョイスティック使用")}};
}

// The panel's numbers change with every hit. They are set side by side from the label's own
// digits, each rendered once, instead of sending each new number through the font renderer.
void renderCaption(Toolkit& tk, Label& label) {
    const std::string& text = label.caption;
    bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        label.rendered = tk.RenderText(label.font, text);
        return;
    }
    auto glyph = [&](char c) -> const TextBitmap& {
        int d = c - '0';
        if (!(label.digitsDone >> d & 1)) {
            label.digits[d] = tk.RenderText(label.font, std::string_view(&c, 1));
            label.digitsDone |= static_cast<std::uint16_t>(1u << d);
        }
        return label.digits[d];
    };
    TextBitmap& out = label.rendered;
    out.w = 0;
    for (char c : text) out.w += glyph(c).w;
    out.h = glyph('0').h;
    out.alpha.assign(static_cast<std::size_t>(out.w) * out.h, 0);
    int x = 0;
    for (char c : text) {
        const TextBitmap& g = glyph(c);
        for (int y = 0; y < std::min(g.h, out.h); ++y)
            std::copy_n(g.alpha.data() + static_cast<std::size_t>(y) * g.w, g.w,
                        out.alpha.data() + static_cast<std::size_t>(y) * out.w + x);
        x += g.w;
    }
}

bool overlaps(const Label& a, const Label& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Rebuilds the boxes of the labels whose captions changed since the last present: black, then every
// label that lies there, each clipped to its own box, as the transparent labels repaint over the
// panel.
bool redrawPanel(Form1& form, Toolkit& tk) {
    auto labels = PanelLabels(form);
    bool any = false;
    for (Label* changed : labels) {
        if (!changed->stale) continue;
        any = true;
        renderCaption(tk, *changed);
        changed->stale = false;
        for (int y = changed->y; y < std::min(changed->y + changed->h, form.panel.h); ++y)
            std::fill_n(form.panel.row(y) + changed->x,
                        std::min(changed->w, form.panel.w - changed->x), kBlack);
        ClipRect area{changed->x, changed->y, changed->x + changed->w, changed->y + changed->h};
        for (const Label* l : labels) {
            if (!overlaps(*l, *changed)) continue;
            ClipRect clip{std::max(area.x0, l->x), std::max(area.y0, l->y),
                          std::min(area.x1, l->x + l->w), std::min(area.y1, l->y + l->h)};
            DrawText(form.panel, l->x, l->y, l->rendered, l->colour, clip);
        }
    }
    return any;
}

// Everything the menu bar's picture depends on; while a drop-down is open it is drawn afresh.
void menuState(const MenuBar& bar, std::vector<int>& s) {
    s.assign({bar.open, bar.hot, bar.selected});
    for (const Menu& m : bar.menus)
        for (const MenuItem& i : m.items) s.push_back(i.checked * 2 + i.enabled);
}

// The menu bar's lines are never drawn over, so an unchanged bar stays as it is; whether it
// changed is returned. Where the platform draws the menu bar, its check marks and enabled items
// follow the menu instead.
bool updateMenuBar(Form1& form, Toolkit& tk) {
    menuState(form.menu, form.menuNow);
    if (form.menu.open < 0 && form.menuNow == form.menuDrawn) return false;
    if (!tk.ShowNativeMenu(form.menu)) DrawMenuBar(form.menu, form.window, tk, form.text);
    if (form.menu.open >= 0)
        form.menuDrawn.clear();
    else
        std::swap(form.menuDrawn, form.menuNow);
    return true;
}

} // namespace

// One row per control, as the window's design lists them.
// clang-format off
Form1::Form1()
    : Label3{Control::Label3, "VARO", 0, 0, 176, 64, {"Comic Sans MS", 27.75, true, false}, Rgb(255, 0, 0)},
      Label2{Control::Label2, "HISCORE:", 7, 56, 141, 36, kPanelFont, kWhite},
      LabelHISCORE{Control::LabelHISCORE, "00000", 14, 84, 141, 36, kPanelFont, kWhite},
      Label1{Control::Label1, "SCORE:", 7, 119, 141, 36, kPanelFont, kWhite},
      LabelSCORE{Control::LabelSCORE, "00000", 14, 147, 141, 36, kPanelFont, kWhite},
      Label6{Control::Label6, "LIFE:", 7, 203, 141, 36, kPanelFont, kWhite},
      LabelLIFE{Control::LabelLIFE, "3", 63, 203, 50, 29, kPanelFont, kWhite},
      Label8{Control::Label8, "POWER:", 7, 231, 141, 36, kPanelFont, kWhite},
      LabelPOWER{Control::LabelPOWER, "10", 70, 231, 141, 36, kPanelFont, kWhite} {
    // clang-format on
    menu.menus = {fileMenu(), optionMenu()};
}

std::array<Label*, 9> PanelLabels(Form1& f) {
    return {&f.Label3, &f.Label2,    &f.LabelHISCORE, &f.Label1,    &f.LabelSCORE,
            &f.Label6, &f.LabelLIFE, &f.Label8,       &f.LabelPOWER};
}

std::array<const Label*, 9> PanelLabels(const Form1& f) {
    return {&f.Label3, &f.Label2,    &f.LabelHISCORE, &f.Label1,    &f.LabelSCORE,
            &f.Label6, &f.LabelLIFE, &f.Label8,       &f.LabelPOWER};
}

void SetLabelCaption(Label& label, std::string caption) {
    if (label.caption == caption) return;
    label.caption = std::move(caption);
    label.stale = true;
}

void PrintOnDisplay(Form1& form, Toolkit& tk, std::string_view text) {
    const TextBitmap& t = RenderCached(form.text, tk, form.font, text);
    DrawText(form.Display, form.CurrentX, form.CurrentY, t, form.ForeColor);
}

void PresentWindow(Form1& form, Toolkit& tk) {
    bool panelChanged = redrawPanel(form, tk);
    Image& w = form.window;
    // An open drop-down lies over the playfield and the panel: then the whole picture is
    // composed.
    bool open = form.menu.open >= 0;
    if (open) {
        BitBlt(w, 0, kMenuBarHeight, 256, 320, form.Display, 0, 0, Rop::SrcCopy);
        for (int x = 0; x < kPanelLeft; ++x) w.row(kWindowHeight - 1)[x] = kBlack;
        BitBlt(w, kPanelLeft, kMenuBarHeight, form.panel.w, form.panel.h, form.panel, 0, 0,
               Rop::SrcCopy);
    }
    bool barChanged = updateMenuBar(form, tk);
    tk.Present({&w, &form.Display, &form.panel, open, barChanged, panelChanged});
}

Control ControlAt(const Form1& form, int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= kClientWidth || cy >= kClientHeight) return Control::None;
    if (cx >= kPanelLeft) {
        int px = cx - kPanelLeft;
        auto labels = PanelLabels(form);
        for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
            const Label* l = *it;
            if (px >= l->x && px < l->x + l->w && cy >= l->y && cy < l->y + l->h) return l->id;
        }
        return Control::Picture1;
    }
    if (cy < 320) return Control::Display;
    return Control::None;
}

bool MenuChecked(const Form1& form, MenuId item) {
    const MenuItem* m = FindMenuItem(form.menu, item);
    return m && m->checked;
}

void SetMenuChecked(Form1& form, MenuId item, bool checked) {
    if (MenuItem* m = FindMenuItem(form.menu, item)) m->checked = checked;
}

void ShowForm(Form1& form, Toolkit& tk) {
    if (form.visible) return;
    form.visible = true;
    // A menu bar the platform draws belongs to the window before it first shows.
    updateMenuBar(form, tk);
    tk.ShowWindow();
}

void SetFormCaption(Form1& form, Toolkit& tk, std::string caption) {
    form.caption = std::move(caption);
    tk.SetCaption(form.caption);
}

} // namespace varo
