// The composed window picture with real fonts: playfield, panel with its labels, menu bar.

#include "harness.h"

#include "game/screens.h"
#include "game/scroll.h"
#include "gfx/sdl/ttf_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace varo;
using varo::test::Harness;

namespace {

// How many pixels of the window picture's block differ from the colour.
int countOther(const Image& img, int x0, int y0, int w, int h, std::uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += img.at(x, y) != colour;
    return n;
}

// The right-most column in the block that holds a pixel other than the colour, or -1.
int rightmostInk(const Image& img, int x0, int y0, int w, int h, std::uint32_t colour) {
    for (int x = x0 + w - 1; x >= x0; --x)
        for (int y = y0; y < y0 + h; ++y)
            if (img.at(x, y) != colour) return x;
    return -1;
}

} // namespace

TEST(Window, PanelLabelsAndMenuBar) {
    Harness h(RenderTextTtf);
    Game& g = h.g();
    FillBackground(g);
    PresentWindow(g.form, h.tk);
    const Image& w = h.tk.picture;
    ASSERT_EQ(w.w, kWindowWidth);
    ASSERT_EQ(w.h, kWindowHeight);
    const int top = kMenuBarHeight;

    // The panel is black from x = 255 where no label lies, and the playfield is the landscape.
    EXPECT_EQ(countOther(w, 255, top + 270, 102, 50, kBlack), 0);
    EXPECT_EQ(w.at(255, top + 10 + 60 * 0 + 300), kBlack);
    EXPECT_EQ(w.at(10, top + 10), g.form.Display.at(10, 10));

    struct LabelInk {
        const Label* label;
        int limitX; // the text must end before this panel x
    };
    const LabelInk labels[] = {
        {&g.form.Label3, 102},    {&g.form.Label2, 102},     {&g.form.LabelHISCORE, 102},
        {&g.form.Label1, 102},    {&g.form.LabelSCORE, 102}, {&g.form.Label6, 63},
        {&g.form.LabelLIFE, 102}, {&g.form.Label8, 70},      {&g.form.LabelPOWER, 102}};
    for (const LabelInk& l : labels) {
        SCOPED_TRACE(l.label->caption);
        int x0 = 255 + l.label->x, y0 = top + l.label->y;
        int h2 = std::min(l.label->h, kWindowHeight - y0);
        int wv = std::min(l.label->w, kWindowWidth - x0);
        EXPECT_GT(countOther(w, x0, y0, wv, h2, kBlack), 20) << "no text drawn";
        int right = rightmostInk(w, x0, y0, std::min(wv, l.limitX - l.label->x), h2, kBlack);
        if (l.label != &g.form.Label6 && l.label != &g.form.Label8) continue;
        // "LIFE:" and "POWER:" end before their values begin.
        EXPECT_LT(right, 255 + l.limitX);
        EXPECT_EQ(rightmostInk(w, 255 + l.limitX - 2, y0, 2, 24, kBlack), -1);
    }

    // The menu bar is grey with its two captions drawn in its left part.
    std::uint32_t grey = w.at(kWindowWidth - 2, 9);
    EXPECT_NE(grey, kBlack);
    EXPECT_GT(countOther(w, 0, 2, 70, 15, grey), 20);
    EXPECT_GT(countOther(w, 70, 2, 90, 15, grey), 20);
}

TEST(Window, TitleAndGameOverTextsFitThePlayfield) {
    Harness h(RenderTextTtf);
    Game& g = h.g();
    for (const char* text : {"PUSH Z KEY TO START GAME !!", "PUSH F2 KEY TO OPENING !!"}) {
        const TextBitmap& t =
            RenderCached(g.form.text, h.tk, FontSpec{"Modern", 15, true, false}, text);
        EXPECT_GT(t.w, 100) << text;
        EXPECT_LE(20 + t.w, 256) << text;
    }
    const TextBitmap& over =
        RenderCached(g.form.text, h.tk, FontSpec{"Comic Sans MS", 30, true, true}, "GAME OVER");
    EXPECT_GT(over.w, 150);
    EXPECT_LE(over.w, 256);
}

// The window's design, written out here rather than read back from the form, so that a label
// moved to another row or a picture box resized fails.
TEST(Window, LayoutAsDesigned) {
    const Form1 f;
    struct Row {
        const Label& label;
        Control id;
        const char* caption;
        int x, y, w, h;
        const char* face;
        double points;
        std::uint32_t colour;
    };
    const Row rows[] = {
        {f.Label3, Control::Label3, "VARO", 0, 0, 176, 64, "Comic Sans MS", 27.75, Rgb(255, 0, 0)},
        {f.Label2, Control::Label2, "HISCORE:", 7, 56, 141, 36, "Modern", 18, kWhite},
        {f.LabelHISCORE, Control::LabelHISCORE, "00000", 14, 84, 141, 36, "Modern", 18, kWhite},
        {f.Label1, Control::Label1, "SCORE:", 7, 119, 141, 36, "Modern", 18, kWhite},
        {f.LabelSCORE, Control::LabelSCORE, "00000", 14, 147, 141, 36, "Modern", 18, kWhite},
        {f.Label6, Control::Label6, "LIFE:", 7, 203, 141, 36, "Modern", 18, kWhite},
        {f.LabelLIFE, Control::LabelLIFE, "3", 63, 203, 50, 29, "Modern", 18, kWhite},
        {f.Label8, Control::Label8, "POWER:", 7, 231, 141, 36, "Modern", 18, kWhite},
        {f.LabelPOWER, Control::LabelPOWER, "10", 70, 231, 141, 36, "Modern", 18, kWhite},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        const Label& l = r.label;
        EXPECT_EQ(l.id, r.id);
        EXPECT_EQ(l.caption, r.caption);
        EXPECT_EQ((std::array{l.x, l.y, l.w, l.h}), (std::array{r.x, r.y, r.w, r.h}));
        EXPECT_EQ(l.font.face, r.face);
        EXPECT_EQ(l.font.points, r.points);
        EXPECT_TRUE(l.font.bold);
        EXPECT_FALSE(l.font.italic);
        EXPECT_EQ(l.colour, r.colour);
        // The press lands on the label there: its top-left corner, in the client area.
        EXPECT_EQ(ControlAt(f, 255 + r.x, r.y), r.id);
    }

    // Display at 0, 0, 256 x 320; Picture1 from x = 255, 330 x 379, over Display's last column.
    EXPECT_EQ((std::array{f.Display.w, f.Display.h}), (std::array{256, 320}));
    EXPECT_EQ((std::array{f.MapSc.w, f.MapSc.h}), (std::array{256, 336}));
    EXPECT_EQ((std::array{kPanelLeft, kPanelWidth, kPanelHeight}), (std::array{255, 330, 379}));
    EXPECT_EQ(ControlAt(f, 0, 0), Control::Display);
    EXPECT_EQ(ControlAt(f, 254, 319), Control::Display);
    EXPECT_EQ(ControlAt(f, 255, 319), Control::Picture1);
    EXPECT_EQ(ControlAt(f, 255, 0), Control::Label3);
    EXPECT_EQ(ControlAt(f, 254, 320), Control::None);
    EXPECT_EQ(ControlAt(f, 356, 320), Control::Picture1);
}

namespace {

// The label's box as the presented window shows it (the part inside the window).
std::vector<std::uint32_t> labelBox(const Image& window, const Label& l) {
    std::vector<std::uint32_t> px;
    for (int y = kMenuBarHeight + l.y; y < std::min(kMenuBarHeight + l.y + l.h, window.h); ++y)
        for (int x = kPanelLeft + l.x; x < std::min(kPanelLeft + l.x + l.w, window.w); ++x)
            px.push_back(window.at(x, y));
    return px;
}

} // namespace

// A new caption replaces the old one: after each change the label's box shows exactly what a
// panel that started with that caption shows, with nothing of the old digits left around it.
TEST(Window, ChangedCaptionRepaintsItsBoxAsAFreshPanelWould) {
    struct Case {
        Label Form1::*label;
        std::vector<const char*> captions; // the first is shown before the changes
    };
    const Case cases[] = {
        {&Form1::LabelSCORE, {"00000", "00005", "00105", "01230", "123456", "00000"}},
        {&Form1::LabelHISCORE, {"01000", "01234", "98765", "1000000"}},
        {&Form1::LabelLIFE, {"3", "2", "1", "0", "-1", "3"}},
        {&Form1::LabelPOWER, {"10", "9", "4", "0", "-2", "10"}},
    };
    for (const Case& c : cases) {
        HeadlessToolkit tk(varo::test::GlyphText);
        Form1 form;
        SetLabelCaption(form.*c.label, c.captions[0]);
        PresentWindow(form, tk);
        for (const char* caption : c.captions) {
            SCOPED_TRACE(testing::Message() << c.captions[0] << " ... " << caption);
            SetLabelCaption(form.*c.label, caption);
            PresentWindow(form, tk);
            HeadlessToolkit freshTk(varo::test::GlyphText);
            Form1 fresh;
            SetLabelCaption(fresh.*c.label, caption);
            PresentWindow(fresh, freshTk);
            const std::vector<std::uint32_t> want = labelBox(freshTk.picture, fresh.*c.label);
            EXPECT_TRUE(labelBox(tk.picture, form.*c.label) == want);
            EXPECT_GT(std::count(want.begin(), want.end(), kWhite), 20) << "the caption shows";
        }
    }
}
