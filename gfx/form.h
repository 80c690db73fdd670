#pragma once

// The window Form1: its surfaces, the side panel with its labels, the menu bar, and the
// composition of all of it into the one picture the toolkit shows.

#include "gfx/draw_text.h"
#include "gfx/image.h"
#include "gfx/menubar.h"
#include "gfx/sprite_rows.h"
#include "gfx/toolkit.h"

#include <array>
#include <string>
#include <vector>

namespace varo {

// The controls of the window, by their design names.
enum class Control {
    None,
    Display,
    Picture1,
    Label3,
    Label2,
    LabelHISCORE,
    Label1,
    LabelSCORE,
    Label6,
    LabelLIFE,
    Label8,
    LabelPOWER,
};

struct Label {
    Label(Control id_, std::string c, int x_, int y_, int w_, int h_, FontSpec f, std::uint32_t col)
        : id(id_), caption(std::move(c)), x(x_), y(y_), w(w_), h(h_), font(std::move(f)),
          colour(col) {}

    Control id;
    std::string caption;
    int x, y, w, h; // relative to Picture1
    FontSpec font;
    std::uint32_t colour;
    // The caption as last rendered; redrawn only when the caption changes.
    TextBitmap rendered;
    bool stale = true;
    // Its digits, each rendered the first time it shows (bit d of digitsDone), for numbers.
    std::array<TextBitmap, 10> digits;
    std::uint16_t digitsDone = 0;
};

// Picture1's designed size (it shows from kPanelLeft to the window's edge).
constexpr int kPanelWidth = 330;
constexpr int kPanelHeight = 379;

struct Form1 {
    // Surfaces that keep a persistent image.
    Image Display{256, 320, kWhite};
    Image MapSc{256, 336, kWhite};
    Image MapPic;
    Image ChrPic; // replace it with SetSpriteSheet (gfx/sprites.h), which drops spriteRows
    SpriteRows spriteRows;

    // Labels of the side panel, children of Picture1.
    Label Label3, Label2, LabelHISCORE, Label1, LabelSCORE, Label6, LabelLIFE, Label8, LabelPOWER;

    MenuBar menu;
    std::string caption = "V ARO";
    bool visible = false;

    // Display's text settings: pen position, font and colour stay until changed.
    int CurrentX = 0, CurrentY = 0;
    FontSpec font{"Comic Sans MS", 48, true, true};
    std::uint32_t ForeColor = Rgb(128, 0, 0);

    // Composition caches.
    TextCache text;
    Image panel{kClientWidth - kPanelLeft, kClientHeight, kBlack};
    Image window{kWindowWidth, kWindowHeight, kBlack};
    std::vector<int> menuDrawn; // the menu bar's state when it was last drawn into window
    std::vector<int> menuNow;   // the same now, kept to compare without allocating

    Form1();
};

// Every label of the panel, in the order they are drawn (later ones on top).
std::array<Label*, 9> PanelLabels(Form1& form);
std::array<const Label*, 9> PanelLabels(const Form1& form);

// Changes a label's caption; the panel is redrawn at the next present.
void SetLabelCaption(Label& label, std::string caption);

// Draws one line of text on Display at the pen position with the current font and colour.
void PrintOnDisplay(Form1& form, Toolkit& tk, std::string_view text);

// Composes the window picture (menu bar, playfield, panel) and hands it to the toolkit.
void PresentWindow(Form1& form, Toolkit& tk);

// Which control the client-area point lies on: a label, Picture1, Display or None.
Control ControlAt(const Form1& form, int clientX, int clientY);

// The check marks of the form's menu.
bool MenuChecked(const Form1& form, MenuId item);
void SetMenuChecked(Form1& form, MenuId item, bool checked);

void ShowForm(Form1& form, Toolkit& tk);
void SetFormCaption(Form1& form, Toolkit& tk, std::string caption);

} // namespace varo
