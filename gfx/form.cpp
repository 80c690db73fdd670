#include "gfx/form.h"

#include "gfx/bitblt.h"

#include <algorithm>
#include <utility>

namespace varo {

namespace {

// The panel labels use a narrow stroke face with the OEM character set.
const FontSpec kPanelFont{"Modern", 18, true, false};

MenuItem item(const char* name, const char* caption, const char* shortcut = "") {
    MenuItem m;
    m.name = name;
    m.caption = caption;
    m.shortcut = shortcut;
    return m;
}

Menu fileMenu() {
    return {"mnuFile", "ファイル(&F)",
            {item("mnuNew", "オープニング(&N)", "F2"), item("mnuSen1", "-"), item("mnuEnd", "終了(&E)")}};
}

Menu optionMenu() {
    MenuItem se = item("mnuOpSe", "効果音(&S)");
    se.checked = true;
    return {"mnuOp",
            "オプション(&O)",
            {se, item("mnuOpSpeNo", "ノーウェイト"), item("mnuSen2", "-"),
             item("mnuUseJoy", "ジョイスティック使用")}};
}

void redrawPanel(Form1& form, Toolkit& tk) {
    std::fill(form.panel.px.begin(), form.panel.px.end(), kBlack);
    for (const Label* l : PanelLabels(std::as_const(form))) {
        const TextBitmap& t = RenderCached(form.text, tk, l->font, l->caption);
        // A label clips its text to its own box.
        TextBitmap clipped;
        clipped.w = std::min(t.w, l->w);
        clipped.h = std::min(t.h, l->h);
        clipped.alpha.resize(static_cast<std::size_t>(clipped.w) * clipped.h);
        for (int j = 0; j < clipped.h; ++j)
            std::copy_n(t.alpha.data() + static_cast<std::size_t>(j) * t.w, clipped.w,
                        clipped.alpha.data() + static_cast<std::size_t>(j) * clipped.w);
        DrawText(form.panel, l->x, l->y, clipped, l->colour);
    }
    form.panelDirty = false;
}

} // namespace

Form1::Form1()
    : Label3{"Label3", "VARO", 0, 0, 176, 64, {"Comic Sans MS", 27.75, true, false}, Rgb(255, 0, 0)},
      Label2{"Label2", "HISCORE:", 7, 56, 141, 36, kPanelFont, kWhite},
      LabelHISCORE{"LabelHISCORE", "00000", 14, 84, 141, 36, kPanelFont, kWhite},
      Label1{"Label1", "SCORE:", 7, 119, 141, 36, kPanelFont, kWhite},
      LabelSCORE{"LabelSCORE", "00000", 14, 147, 141, 36, kPanelFont, kWhite},
      Label6{"Label6", "LIFE:", 7, 203, 141, 36, kPanelFont, kWhite},
      LabelLIFE{"LabelLIFE", "3", 63, 203, 50, 29, kPanelFont, kWhite},
      Label8{"Label8", "POWER:", 7, 231, 141, 36, kPanelFont, kWhite},
      LabelPOWER{"LabelPOWER", "10", 70, 231, 141, 36, kPanelFont, kWhite} {
    menu.menus = {fileMenu(), optionMenu()};
}

std::array<Label*, 9> PanelLabels(Form1& f) {
    return {&f.Label3, &f.Label2, &f.LabelHISCORE, &f.Label1, &f.LabelSCORE,
            &f.Label6, &f.LabelLIFE, &f.Label8, &f.LabelPOWER};
}

std::array<const Label*, 9> PanelLabels(const Form1& f) {
    return {&f.Label3, &f.Label2, &f.LabelHISCORE, &f.Label1, &f.LabelSCORE,
            &f.Label6, &f.LabelLIFE, &f.Label8, &f.LabelPOWER};
}

void SetLabelCaption(Form1& form, Label& label, std::string caption) {
    if (label.caption == caption) return;
    label.caption = std::move(caption);
    form.panelDirty = true;
}

void PrintOnDisplay(Form1& form, Toolkit& tk, std::string_view text) {
    const TextBitmap& t = RenderCached(form.text, tk, form.font, text);
    DrawText(form.Display, form.CurrentX, form.CurrentY, t, form.ForeColor);
}

void PresentWindow(Form1& form, Toolkit& tk) {
    if (form.panelDirty) redrawPanel(form, tk);
    Image& w = form.window;
    // The client area's bottom line lies below the 320-line playfield; the form shows black there.
    BitBlt(w, 0, kMenuBarHeight, 256, 320, form.Display, 0, 0, Rop::SrcCopy);
    for (int x = 0; x < kPanelLeft; ++x) w.row(kWindowHeight - 1)[x] = kBlack;
    BitBlt(w, kPanelLeft, kMenuBarHeight, form.panel.w, form.panel.h, form.panel, 0, 0,
           Rop::SrcCopy);
    DrawMenuBar(form.menu, w, tk, form.text);
    tk.Present(w);
}

std::string ControlAt(const Form1& form, int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= kClientWidth || cy >= kClientHeight) return "";
    if (cx >= kPanelLeft) {
        int px = cx - kPanelLeft;
        auto labels = PanelLabels(form);
        for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
            const Label* l = *it;
            if (px >= l->x && px < l->x + l->w && cy >= l->y && cy < l->y + l->h) return l->name;
        }
        return "Picture1";
    }
    if (cy < 320) return "Display";
    return "";
}

void ShowForm(Form1& form, Toolkit& tk) {
    if (form.visible) return;
    form.visible = true;
    tk.ShowWindow();
}

void SetFormCaption(Form1& form, Toolkit& tk, std::string caption) {
    form.caption = std::move(caption);
    tk.SetCaption(form.caption);
}

} // namespace varo
