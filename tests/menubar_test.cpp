/*
 * Drives the menu bar with made-up input events and checks three things: the returned MenuResult,
 * the bar's open, selected and hot fields, and the pixels drawn into an Image. A fake toolkit
 * turns text into solid blocks, and the helpers find those blocks again by colour and size, so the
 * tests can tell where a caption is and how long it is. Click positions on titles and items come
 * from such a picture, so a test has to draw the bar in its current state before it can aim.
 * Within one test the bar and the text cache keep their state from event to event, and the loops
 * put in a fresh bar where a case must start closed.
 */
#include "gfx/menubar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

using namespace varo;

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives one per
// code point. "ファイル(F)" has 4 characters of 3 bytes and 3 of one byte: 15 bytes, 7 code points, so
// a block 49 pixels wide. The input must be valid UTF-8.
int CodePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Every code point renders as a solid 7 x 12 block, so widths in the picture tell which text
// was rendered and no font is needed.
class FakeToolkit : public ToolkitBackend {
  public:
    // Goes up once per RenderText call, so a test can see whether a draw was served from the
    // TextCache.
    int renders = 0;

    std::uint32_t TimeGetTime() override { return 0; }
    bool PollEvent(InputEvent&) override { return false; }
    void WaitEvent(std::uint32_t) override {}
    bool KeyIsDown(int) override { return false; }
    void Present(const WindowFrame&) override {}
    void ShowWindow() override {}
    void SetCaption(std::string_view) override {}
    void BeginWindowDrag() override {}
    // The font is ignored and the alpha is 255 throughout, so a caption shows up as an unbroken
    // rectangle in its ink colour. Blocks depends on that: a gap or a soft edge would split the
    // run.
    TextBitmap RenderText(const FontSpec&, std::string_view utf8) override {
        ++renders;
        TextBitmap t;
        t.w = 7 * CodePoints(utf8);
        t.h = kGlyphH;
        t.alpha.assign(static_cast<std::size_t>(t.w) * t.h, 255);
        return t;
    }
    void PlaySound(std::span<const std::uint8_t>) override {}
    unsigned JoyGetNumDevs() override { return 0; }
    unsigned JoyGetPosEx(unsigned, JoyInfoEx&) override { return kJoyErrUnplugged; }
    std::string ExecutableDir() override { return "./"; }
    [[noreturn]] void EndProcess() override { std::abort(); }

    static constexpr int kGlyphH = 12;
};

// The joystick argument sets whether the last option can be chosen. Items captioned "-" are
// separators, and they count in the item indexes: mnuEnd is index 2 of its menu and mnuUseJoy
// index 3. mnuOpSe starts out checked.
MenuBar GameBar(bool joystick) {
    MenuBar bar;
    bar.menus = {
        {MenuId::mnuFile,
         "ファイル(&F)",
         {{MenuId::mnuNew, "オープニング(&N)", "F2", vk::F2},
          {MenuId::mnuSen1, "-", ""},
          {MenuId::mnuEnd, "終了(&E)", ""}}},
        {MenuId::mnuOp,
         "オプション(&O)",
         {{MenuId::mnuOpSe, "効果音(&S)", "", 0, true},
          {MenuId::mnuOpSpeNo, "ノーウェイト", ""},
          {MenuId::mnuSen2, "-", ""},
          {MenuId::mnuUseJoy, "ジョイスティック使用", "", 0, false, joystick}}},
    };
    return bar;
}

// Must differ from the colours the menu draws with, since DropBox takes any other pixel below the
// bar as part of the menu.
constexpr std::uint32_t kBackground = Rgb(0x12, 0x34, 0x56); // the game's picture under the menu
constexpr std::uint32_t kGrey = Rgb(128, 128, 128);
constexpr std::uint32_t kNavy = Rgb(0, 0, 128);

// Covers x to x + w - 1 and y to y + h - 1. A default Box has zero width, which the tests read as
// "nothing there".
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// Solid rectangles of one colour inside the area: runs on each row, joined downwards while the
// run below spans exactly the same columns.
std::vector<Box> Blocks(const Image& img, Box area, std::uint32_t colour) {
    std::vector<Box> done;
    std::map<std::pair<int, int>, Box> growing; // by [x0, x1) of the run on the previous row
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::map<std::pair<int, int>, Box> next;
        for (int x = area.x; x < area.x + area.w;) {
            if (img.at(x, y) != colour) {
                ++x;
                // x already stands on the next pixel to look at, because the run loop below moves
                // it too; that is why the for statement has no step of its own.
                continue;
            }
            int x0 = x;
            while (x < area.x + area.w && img.at(x, y) == colour) ++x;
            // A run continues a block only when both of its ends match the row above. A run that
            // is wider, narrower or shifted starts a new Box with height 0, which the increment
            // below makes 1.
            auto it = growing.find({x0, x});
            Box b = it != growing.end() ? it->second : Box{x0, y, x - x0, 0};
            // Taking the continued block out leaves in growing just those that ended on the
            // previous row, and these are then moved to done.
            if (it != growing.end()) growing.erase(it);
            ++b.h;
            next[{x0, x}] = b;
        }
        for (auto& [k, b] : growing) done.push_back(b);
        growing = std::move(next);
    }
    // Blocks that reach the last row of the area have no following row to end them, so they are
    // collected here.
    for (auto& [k, b] : growing) done.push_back(b);
    return done;
}

// Text blocks of the fake renderer, in reading order; the one-pixel emboss strips of greyed
// text and the underlines are narrower or lower than a glyph and drop out.
std::vector<Box> TextBlocks(const Image& img, Box area, std::vector<std::uint32_t> inks) {
    // The height must match exactly. Two glyph blocks of the same ink and the same columns that
    // touched vertically would merge into one of height 24 and be lost.
    std::vector<Box> text;
    for (std::uint32_t ink : inks)
        for (Box b : Blocks(img, area, ink))
            if (b.h == FakeToolkit::kGlyphH && b.w >= 7) text.push_back(b);
    // Row first, then column. ItemCaptions needs this order to meet the leftmost text of a row
    // before the others.
    std::sort(text.begin(), text.end(),
              [](Box a, Box b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return text;
}

// Left to right; an open title's text sits a pixel lower than the others.
std::vector<Box> Titles(const Image& img) {
    // Searches for black ink only, in the strip of the bar itself. The second sort is needed
    // because TextBlocks puts the lower text last: with the first title open, its text would
    // otherwise come after the second title's.
    std::vector<Box> t = TextBlocks(img, {0, 0, img.w, kMenuBarHeight}, {kBlack});
    std::sort(t.begin(), t.end(), [](Box a, Box b) { return a.x < b.x; });
    return t;
}

// Bounding box of everything drawn over the game's picture below the bar.
Box DropBox(const Image& img) {
    // The limits start out inverted, so the first differing pixel sets all four. If x1 is still -1
    // at the end nothing was drawn, and the empty Box makes "closed" testable as w == 0.
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = kMenuBarHeight; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y) != kBackground) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // x1 and y1 are the last pixels found, not one past them, hence the + 1: columns 10 to 12 give
    // a width of 3.
    return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The caption of each item that is not a separator, in order (the leftmost text of its row).
std::vector<Box> ItemCaptions(const Image& img) {
    // The three inks stand for normal, highlighted and greyed items. Because the texts come
    // sorted, a second text with the same y, such as the "F2" shortcut, is skipped. Separators
    // have no text, so indexes into this list differ from indexes into the menu's items.
    std::vector<Box> rows;
    for (Box b : TextBlocks(img, DropBox(img), {kBlack, kWhite, kGrey}))
        if (rows.empty() || rows.back().y != b.y) rows.push_back(b);
    return rows;
}

int Count(const Image& img, Box area, std::uint32_t colour) {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) n += img.at(x, y) == colour;
    return n;
}

// The alt flag says that Alt is held during this key; it does not send a key-down for Alt itself.
InputEvent Key(int key, bool alt = false) {
    InputEvent e;
    e.kind = EventKind::KeyDown;
    e.key = key;
    e.alt = alt;
    return e;
}

InputEvent KeyUp(int key) {
    InputEvent e;
    e.kind = EventKind::KeyUp;
    e.key = key;
    return e;
}

// The default of 1 is a press, release or drag with that button. Plain movement passes 0.
InputEvent Mouse(EventKind kind, int x, int y, int buttons = 1) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

// Aims at the middle of the block, so the hit still counts when an open title has moved by a
// pixel.
InputEvent Down(Box b) { return Mouse(EventKind::MouseDown, b.cx(), b.cy()); }

// Google Test builds a new fixture for each TEST_F, so the bar, the cache and the render count
// start afresh there. Assigning a new bar inside a test leaves the cache and the count as they
// were.
class MenuBarTest : public ::testing::Test {
  protected:
    FakeToolkit tk;
    TextCache text;
    MenuBar bar = GameBar(false);

    // Starts from an image filled with kBackground, so nothing from an earlier drop-down can
    // remain in it.
    Image Draw() {
        Image img(kWindowWidth, kWindowHeight, kBackground);
        DrawMenuBar(bar, img, tk, text);
        return img;
    }
    MenuResult Send(const InputEvent& ev) { return MenuHandleEvent(bar, ev, tk, text); }
    // Draws first to find the title. It is meant for a closed bar, as a click on a title that is
    // already open closes it. at() throws if the title was not found in the picture.
    MenuResult OpenByClick(int menu) { return Send(Down(Titles(Draw()).at(menu))); }
    // The pointer leads into the current bar's items. Compare it with MenuResult::fired before bar
    // is assigned again.
    const MenuItem* Item(MenuId id) { return FindMenuItem(bar, id); }
};

// Captions as they must appear, the access marker gone.
const std::vector<std::string> kTitleText = {"ファイル(F)", "オプション(O)"};
// Separators are left out, so the indexes match those of ItemCaptions.
const std::vector<std::vector<std::string>> kItemText = {
    {"オープニング(N)", "終了(E)"},
    {"効果音(S)", "ノーウェイト", "ジョイスティック使用"},
};

TEST_F(MenuBarTest, ClosedBarIsGreyWithCaptionsWithoutAmpersand) {
    Image img = Draw();
    // The top and bottom rows lie outside the text, so any other colour there would come from
    // stray drawing.
    for (int y : {0, kMenuBarHeight - 1})
        for (int x = 0; x < img.w; ++x) {
            std::uint32_t p = img.at(x, y);
            ASSERT_TRUE(p == Rgb(212, 208, 200) || p == Rgb(192, 192, 192)) << x << "," << y;
        }
    std::vector<Box> titles = Titles(img);
    ASSERT_EQ(titles.size(), 2u);
    // An ampersand left in the caption would add 7 pixels: "ファイル(&F)" would be 56 wide instead of
    // 49.
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(titles[i].w, 7 * CodePoints(kTitleText[i])) << kTitleText[i];
    EXPECT_LT(titles[0].x + titles[0].w, titles[1].x);
    EXPECT_EQ(DropBox(img).w, 0) << "nothing drawn over the game while closed";
    EXPECT_FALSE(MenuIsActive(bar));
}

TEST_F(MenuBarTest, ClickOnEachTitleOpensItsDropDownBelowIt) {
    const Image closed = Draw();
    const std::vector<Box> titles = Titles(closed);
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        // Without a new bar, the second click would be a switch from an open menu and not an
        // opening from the closed state.
        bar = GameBar(false);
        MenuResult r = Send(Down(titles[m]));
        EXPECT_TRUE(r.consumed);
        EXPECT_EQ(r.fired, nullptr);
        EXPECT_TRUE(MenuIsActive(bar));
        EXPECT_EQ(bar.open, m);

        Image img = Draw();
        Box box = DropBox(img);
        EXPECT_EQ(box.y, kMenuBarHeight);
        // The drop-down has to begin at or left of the title's text and reach past its right end.
        EXPECT_LE(box.x, titles[m].x);
        EXPECT_GT(box.x + box.w, titles[m].x + titles[m].w);
        EXPECT_EQ(img.at(box.x + box.w - 1, box.y + box.h - 1), Rgb(64, 64, 64)) << "raised edge";
        EXPECT_EQ(img.at(0, 0), closed.at(0, 0));

        // The open title is marked; the other one is drawn as before.
        Box mine{titles[m].x - 7, 0, titles[m].w + 14, kMenuBarHeight};
        Box other{titles[1 - m].x, 0, titles[1 - m].w, kMenuBarHeight};
        // The 7 pixels added on either side take in the frame around the title. Black and white
        // are added up, so the check asks for a visible change without fixing how the mark looks.
        EXPECT_NE(Count(img, mine, kBlack) + Count(img, mine, kWhite),
                  Count(closed, mine, kBlack) + Count(closed, mine, kWhite));
        EXPECT_EQ(Count(img, other, kBlack), Count(closed, other, kBlack));

        std::vector<Box> items = ItemCaptions(img);
        ASSERT_EQ(items.size(), kItemText[m].size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].w, 7 * CodePoints(kItemText[m][i])) << kItemText[m][i];
            EXPECT_GE(items[i].x, box.x);
        }
    }
}

TEST_F(MenuBarTest, ShortcutIsDrawnRightAlignedOnItsRow) {
    OpenByClick(0);
    Image img = Draw();
    Box box = DropBox(img);
    // Black is enough here: a drop-down opened by a click has no highlighted item, so the caption
    // and its shortcut both use the normal ink.
    std::vector<Box> texts = TextBlocks(img, box, {kBlack});
    Box caption = ItemCaptions(img).at(0);
    auto f2 = std::find_if(texts.begin(), texts.end(),
                           [&](Box b) { return b.y == caption.y && b.x > caption.x; });
    ASSERT_NE(f2, texts.end());
    // "F2" is two code points of 7 pixels.
    EXPECT_EQ(f2->w, 14);
    EXPECT_GT(f2->x, caption.x + caption.w + 8);
    EXPECT_LE(box.x + box.w - (f2->x + f2->w), 24);
}

TEST_F(MenuBarTest, RenderedTextIsReused) {
    OpenByClick(0);
    Draw();
    Send(Key(vk::Right));
    Draw();
    // By now both drop-downs have been drawn, so all their texts should be in the cache. The
    // second round goes back with the arrow keys, which highlight the first item. The File menu
    // therefore comes back with a different highlight than after the click, and even that must not
    // cause a new rendering.
    int first = tk.renders;
    Send(Key(vk::Left));
    Draw();
    Send(Key(vk::Right));
    Draw();
    EXPECT_EQ(tk.renders, first);
}

TEST_F(MenuBarTest, ClickOnOpenTitleClosesIt) {
    Box title = Titles(Draw())[0];
    Send(Down(title));
    // The same press is sent again with no release between, and it has to count as a second click
    // on the title.
    MenuResult r = Send(Down(title));
    EXPECT_TRUE(r.consumed);
    EXPECT_FALSE(MenuIsActive(bar));
    EXPECT_EQ(DropBox(Draw()).w, 0);
}

TEST_F(MenuBarTest, MovingOverTitlesSwitchesAndOverItemsHighlights) {
    std::vector<Box> titles = Titles(Draw());
    Send(Down(titles[0]));
    Box fileBox = DropBox(Draw());

    // No button is held. With a drop-down open, passing over another title is enough to switch to
    // it.
    EXPECT_TRUE(Send(Mouse(EventKind::MouseMove, titles[1].cx(), titles[1].cy(), 0)).consumed);
    EXPECT_EQ(bar.open, 1);
    Image img = Draw();
    Box optBox = DropBox(img);
    EXPECT_LE(optBox.x, titles[1].x);
    EXPECT_GT(optBox.x, fileBox.x);

    std::vector<Box> items = ItemCaptions(img);
    ASSERT_EQ(items.size(), 3u);
    Send(Mouse(EventKind::MouseMove, items[1].cx(), items[1].cy(), 0));
    img = Draw();
    std::vector<Box> white = TextBlocks(img, optBox, {kWhite});
    // Exactly one white text means that one item is highlighted; the next check ties it to the row
    // under the pointer.
    ASSERT_EQ(white.size(), 1u);
    EXPECT_EQ(white[0].y, items[1].y);
    // A strip one pixel high at the top of the caption's row. The white text covers part of it,
    // but the highlight still shows beside the text.
    EXPECT_GT(Count(img, {optBox.x, items[1].y, optBox.w, 1}, kNavy), 0);
    EXPECT_EQ(Count(img, {optBox.x, items[0].y, optBox.w, 1}, kNavy), 0);

    // A disabled item takes no highlight.
    Send(Mouse(EventKind::MouseMove, items[2].cx(), items[2].cy(), 0));
    // The highlight on items[1] must go away too, so the whole drop-down is searched for navy and
    // not just the disabled row.
    EXPECT_EQ(Count(Draw(), optBox, kNavy), 0);

    Send(Mouse(EventKind::MouseMove, titles[0].cx(), titles[0].cy(), 0));
    EXPECT_EQ(bar.open, 0);
    EXPECT_EQ(DropBox(Draw()).x, fileBox.x);
}

TEST_F(MenuBarTest, ChoosingAnEnabledItemWithTheMouseFiresItAndCloses) {
    // Lists the items that can be chosen in GameBar(false). caption is an index for ItemCaptions:
    // mnuEnd is 1 here although it is index 2 in its menu.
    struct Case {
        int menu;
        int caption; // index among the non-separator items
        MenuId item;
    };
    const Case cases[] = {{0, 0, MenuId::mnuNew},
                          {0, 1, MenuId::mnuEnd},
                          {1, 0, MenuId::mnuOpSe},
                          {1, 1, MenuId::mnuOpSpeNo}};
    // Runs the cases in two ways: press and release on the title followed by a press on the item,
    // or a press on the title held down to the item and released there.
    for (bool drag : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.menu << "/" << c.caption << (drag ? " drag" : " click"));
            bar = GameBar(false);
            Box title = Titles(Draw())[c.menu];
            Send(Down(title));
            if (!drag) Send(Mouse(EventKind::MouseUp, title.cx(), title.cy()));
            ASSERT_EQ(bar.open, c.menu) << "releasing on the title keeps it open";
            Box item = ItemCaptions(Draw()).at(c.caption);
            MenuResult r;
            if (drag) {
                Send(Mouse(EventKind::MouseMove, item.cx(), item.cy()));
                r = Send(Mouse(EventKind::MouseUp, item.cx(), item.cy()));
            } else {
                // With a plain click the press already fires the item, so no release is sent.
                r = Send(Down(item));
            }
            EXPECT_TRUE(r.consumed);
            // Compares addresses, so fired must point at the item in this bar and not at a copy.
            EXPECT_EQ(r.fired, Item(c.item));
            EXPECT_FALSE(MenuIsActive(bar));
            EXPECT_EQ(DropBox(Draw()).w, 0);
        }
}

TEST_F(MenuBarTest, DisabledItemSeparatorAndBorderFireNothing) {
    OpenByClick(1);
    Image img = Draw();
    Box box = DropBox(img);
    std::vector<Box> items = ItemCaptions(img);
    ASSERT_EQ(items.size(), 3u);
    // Half way between the bottom of the caption above and the top of the one below. This works
    // because the separator is the single item between them.
    int separatorY = (items[1].y + items[1].h + items[2].y) / 2;
    EXPECT_GT(Count(img, {box.x, separatorY - 2, box.w, 4}, kGrey), box.w / 2) << "etched line";
    // The etched line is grey as well, but TextBlocks drops it for its height, which leaves the
    // one greyed caption.
    EXPECT_EQ(TextBlocks(img, box, {kGrey}).size(), 1u) << "only the joystick item is greyed";

    const std::pair<int, int> points[] = {
        {items[2].cx(), items[2].cy()}, {items[2].cx(), separatorY}, {box.x + 1, box.y + 1}};
    // Press and release are both tried, since either can fire an enabled item. The menu has to
    // stay open throughout, so the loop does not open it again.
    for (auto [x, y] : points)
        for (EventKind kind : {EventKind::MouseDown, EventKind::MouseUp}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            MenuResult r = Send(Mouse(kind, x, y));
            EXPECT_TRUE(r.consumed);
            EXPECT_EQ(r.fired, nullptr);
            EXPECT_EQ(bar.open, 1);
        }
}

TEST_F(MenuBarTest, ClickOutsideClosesAndIsConsumed) {
    // A point over the game, one on the empty right end of the bar and one on the bottom row of
    // the window. The press must be consumed even over the game, so that closing the menu does not
    // also act there.
    const std::pair<int, int> points[] = {
        {200, 300}, {kWindowWidth - 3, 9}, {5, kWindowHeight - 1}};
    // F10 makes the bar active without a drop-down, and a press outside has to end that state as
    // well.
    for (bool keyboard : {false, true})
        for (auto [x, y] : points) {
            SCOPED_TRACE(testing::Message() << x << "," << y << (keyboard ? " F10" : " open"));
            bar = GameBar(false);
            if (keyboard)
                Send(Key(vk::F10));
            else
                OpenByClick(0);
            ASSERT_TRUE(MenuIsActive(bar));
            MenuResult r = Send(Mouse(EventKind::MouseDown, x, y));
            EXPECT_TRUE(r.consumed);
            EXPECT_EQ(r.fired, nullptr);
            EXPECT_FALSE(MenuIsActive(bar));
        }
}

TEST_F(MenuBarTest, EventsOutsideTheInactiveBarReachTheGame) {
    InputEvent close;
    close.kind = EventKind::Close;
    // The press at y = kMenuBarHeight is on the first row below the bar. F2 is the shortcut of
    // mnuNew, yet the closed bar neither fires the item nor consumes the key.
    const InputEvent events[] = {
        Mouse(EventKind::MouseDown, 100, 200),
        Mouse(EventKind::MouseMove, 100, 200),
        Mouse(EventKind::MouseUp, 100, 200),
        Mouse(EventKind::MouseDown, 10, kMenuBarHeight),
        Key('Z'),
        KeyUp('Z'),
        Key(vk::Escape),
        Key(vk::F2),
        Key(vk::Left),
        Key('X', true), // no menu has X
        Key(vk::Menu),
        close,
    };
    for (const InputEvent& ev : events) {
        SCOPED_TRACE(testing::Message()
                     << int(ev.kind) << " key " << ev.key << " at " << ev.x << "," << ev.y);
        // A fresh bar keeps one event from influencing the next, for example a press of Alt still
        // waiting for its release.
        bar = GameBar(false);
        EXPECT_FALSE(Send(ev).consumed);
        EXPECT_FALSE(MenuIsActive(bar));
    }
}

TEST_F(MenuBarTest, PressesOnTheBarThatOpenNothingStillBelongToIt) {
    Box title = Titles(Draw())[0];
    // One press on the bar right of the titles, and one on a title with button value 2. Both are
    // consumed and leave the bar inactive, so no fresh bar is needed between them.
    const InputEvent presses[] = {Mouse(EventKind::MouseDown, kWindowWidth - 3, 9),
                                  Mouse(EventKind::MouseDown, title.cx(), title.cy(), 2)};
    for (const InputEvent& ev : presses) {
        EXPECT_TRUE(Send(ev).consumed);
        EXPECT_FALSE(MenuIsActive(bar));
    }
}

// open, selected and hot are the values expected after the last key, with -1 for none. open is the
// menu whose drop-down shows, selected the title marked while no drop-down shows, and hot the
// highlighted item, with separators counted.
struct KeyCase {
    const char* what;
    std::vector<InputEvent> keys;
    std::optional<MenuId> fired; // none: nothing
    int open, selected, hot;
    bool joystick = false;
};

// The press carries the alt flag and the release does not. Alt alone selects the first title on
// its release, provided no other key and no change of focus came between.
const InputEvent kAltDown = Key(vk::Menu, true);
const InputEvent kAltUp = KeyUp(vk::Menu);
const InputEvent kFocusLost{EventKind::FocusLost};
const InputEvent kFocusGained{EventKind::FocusGained};

// Moving through items wraps and passes over separators and disabled items. In the Options menu (0
// mnuOpSe, 1 mnuOpSpeNo, 2 separator, 3 mnuUseJoy) Up from 0 wraps to 3, finds it disabled, passes
// 2 and stops at 1; with the joystick enabled it stops at 3. Opening by keyboard highlights item
// 0, so Alt+F then Down gives 2. Escape from a drop-down leaves its title selected, which is why
// Enter can open it again.
const KeyCase kKeyCases[] = {
    {"F10 Right Down Enter",
     {Key(vk::F10), Key(vk::Right), Key(vk::Down), Key(vk::Return)},
     MenuId::mnuOpSe,
     -1,
     -1,
     -1},
    {"F10 selects the first title", {Key(vk::F10)}, std::nullopt, -1, 0, -1},
    {"Right wraps", {Key(vk::F10), Key(vk::Right), Key(vk::Right)}, std::nullopt, -1, 0, -1},
    {"Left wraps", {Key(vk::F10), Key(vk::Left)}, std::nullopt, -1, 1, -1},
    {"Enter opens the title", {Key(vk::F10), Key(vk::Return)}, std::nullopt, 0, -1, 0},
    {"title letter on the active bar", {Key(vk::F10), Key('O')}, std::nullopt, 1, -1, 0},
    {"F10 again leaves", {Key(vk::F10), Key(vk::F10)}, std::nullopt, -1, -1, -1},
    {"Alt alone", {kAltDown, kAltUp}, std::nullopt, -1, 0, -1},
    {"Alt held with another key", {kAltDown, Key('Z', true), kAltUp}, std::nullopt, -1, -1, -1},
    {"Alt on the active bar leaves", {Key(vk::F10), kAltDown}, std::nullopt, -1, -1, -1},
    {"Alt+F", {Key('F', true)}, std::nullopt, 0, -1, 0},
    {"Alt+O", {Key('O', true)}, std::nullopt, 1, -1, 0},
    {"Alt+F E", {Key('F', true), Key('E')}, MenuId::mnuEnd, -1, -1, -1},
    {"Alt+F N", {Key('F', true), Key('N')}, MenuId::mnuNew, -1, -1, -1},
    {"Alt+O S", {Key('O', true), Key('S')}, MenuId::mnuOpSe, -1, -1, -1},
    {"letter of no item", {Key('O', true), Key('E')}, std::nullopt, 1, -1, 0},
    {"Down skips the separator", {Key('F', true), Key(vk::Down)}, std::nullopt, 0, -1, 2},
    {"Down wraps", {Key('F', true), Key(vk::Down), Key(vk::Down)}, std::nullopt, 0, -1, 0},
    {"Up wraps", {Key('F', true), Key(vk::Up), Key(vk::Return)}, MenuId::mnuEnd, -1, -1, -1},
    {"Down skips a disabled item",
     {Key('O', true), Key(vk::Down), Key(vk::Down)},
     std::nullopt,
     1,
     -1,
     0},
    {"Up skips a disabled item", {Key('O', true), Key(vk::Up)}, std::nullopt, 1, -1, 1},
    {"Up reaches the enabled joystick item",
     {Key('O', true), Key(vk::Up), Key(vk::Return)},
     MenuId::mnuUseJoy,
     -1,
     -1,
     -1,
     true},
    {"Right switches drop-downs",
     {Key('F', true), Key(vk::Down), Key(vk::Right)},
     std::nullopt,
     1,
     -1,
     0},
    {"Left wraps drop-downs", {Key('F', true), Key(vk::Left)}, std::nullopt, 1, -1, 0},
    {"Esc closes the drop-down only", {Key('O', true), Key(vk::Escape)}, std::nullopt, -1, 1, -1},
    {"Esc twice leaves",
     {Key('O', true), Key(vk::Escape), Key(vk::Escape)},
     std::nullopt,
     -1,
     -1,
     -1},
    {"losing the focus closes the drop-down",
     {Key('F', true), kFocusLost},
     std::nullopt,
     -1,
     -1,
     -1},
    {"losing the focus leaves the keyboard mode",
     {Key(vk::F10), kFocusLost},
     std::nullopt,
     -1,
     -1,
     -1},
    {"Alt+Tab away: Alt up after the focus went",
     {kAltDown, kFocusLost, kAltUp, kFocusGained},
     std::nullopt,
     -1,
     -1,
     -1},
    {"Alt held across the return", {kAltDown, kFocusGained, kAltUp}, std::nullopt, -1, -1, -1},
    {"Alt alone once the focus is back",
     {kAltDown, kFocusLost, kAltUp, kFocusGained, kAltDown, kAltUp},
     std::nullopt,
     -1,
     0,
     -1},
    {"F10 once the focus is back",
     {kFocusLost, kFocusGained, Key(vk::F10)},
     std::nullopt,
     -1,
     0,
     -1},
    {"Esc then Enter reopens",
     {Key('F', true), Key(vk::Escape), Key(vk::Return), Key(vk::Return)},
     MenuId::mnuNew,
     -1,
     -1,
     -1},
};

TEST_F(MenuBarTest, KeyboardSequences) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        bar = GameBar(c.joystick);
        // Kept over the whole sequence, because the item may fire on a key that is not the last; a
        // second firing is reported as an error.
        const MenuItem* fired = nullptr;
        for (const InputEvent& ev : c.keys) {
            MenuResult r = Send(ev);
            if (r.fired) {
                EXPECT_EQ(fired, nullptr) << "fired twice";
                fired = r.fired;
            }
        }
        EXPECT_EQ(fired, c.fired ? Item(*c.fired) : nullptr);
        EXPECT_EQ(bar.open, c.open);
        EXPECT_EQ(bar.selected, c.selected);
        EXPECT_EQ(bar.hot, c.hot);
        // The bar is active when a drop-down shows or a title is selected; hot has no say in it.
        EXPECT_EQ(MenuIsActive(bar), c.open >= 0 || c.selected >= 0);
    }
}

TEST_F(MenuBarTest, EscClosesOneLevelAtATimeAndNeverReachesTheGame) {
    Send(Key('F', true));
    EXPECT_TRUE(Send(Key(vk::Escape)).consumed);
    EXPECT_TRUE(MenuIsActive(bar));
    EXPECT_EQ(DropBox(Draw()).w, 0);
    EXPECT_TRUE(Send(Key(vk::Escape)).consumed);
    EXPECT_FALSE(MenuIsActive(bar));
    // The first Escape leaves the title selected and the second leaves the bar, so the third finds
    // it inactive and is not consumed.
    EXPECT_FALSE(Send(Key(vk::Escape)).consumed) << "with the bar closed Esc is the game's";
}

TEST_F(MenuBarTest, EveryKeyWhileActiveIsConsumed) {
    // None of these may change the state: key-ups, letters that match nothing, and F2, which must
    // not fire mnuNew while the menu is active.
    const InputEvent keys[] = {Key('Z'),       KeyUp('Z'),        Key(vk::F2),   KeyUp(vk::F2),
                               KeyUp(vk::F10), KeyUp(vk::Return), Key('Q', true)};
    for (bool dropDown : {false, true}) {
        bar = GameBar(false);
        Send(dropDown ? Key('F', true) : Key(vk::F10));
        for (const InputEvent& ev : keys) {
            SCOPED_TRACE(testing::Message() << dropDown << " key " << ev.key);
            MenuResult r = Send(ev);
            EXPECT_TRUE(r.consumed);
            EXPECT_EQ(r.fired, nullptr);
            EXPECT_TRUE(MenuIsActive(bar));
        }
    }
    // The last round left the File menu open with its first item highlighted, so Enter chooses
    // that item and closes the bar.
    Send(Key(vk::Return));
    EXPECT_FALSE(MenuIsActive(bar));
    EXPECT_FALSE(Send(KeyUp(vk::Return)).consumed) << "the key-up after the choice is the game's";
}

TEST_F(MenuBarTest, EnterWithNothingHighlightedKeepsTheMenuOpen) {
    OpenByClick(0);
    // A drop-down opened with the mouse starts without a highlight, unlike one opened from the
    // keyboard, so Enter has nothing to choose.
    ASSERT_EQ(bar.hot, -1);
    MenuResult r = Send(Key(vk::Return));
    EXPECT_TRUE(r.consumed);
    EXPECT_EQ(r.fired, nullptr);
    EXPECT_EQ(bar.open, 0);
}

TEST_F(MenuBarTest, KeyboardSelectedTitleIsMarked) {
    Image closed = Draw();
    Box title = Titles(closed)[0];
    Send(Key(vk::F10));
    Image img = Draw();
    Box around{title.x - 7, 0, title.w + 14, kMenuBarHeight};
    // Counts white with a 7 pixel margin around the title, to catch a mark drawn beside the text.
    EXPECT_NE(Count(img, around, kWhite), Count(closed, around, kWhite));
    EXPECT_EQ(DropBox(img).w, 0);
}

TEST_F(MenuBarTest, CheckedItemShowsATick) {
    // Counts black pixels between the left edge of the drop-down and the caption, on the caption's
    // own rows. It draws anew on each call, so it sees a changed checked flag while the menu stays
    // open.
    auto tickInk = [&](int item) {
        Image img = Draw();
        Box box = DropBox(img);
        Box cap = ItemCaptions(img).at(item);
        return Count(img, {box.x, cap.y, cap.x - box.x, cap.h}, kBlack);
    };
    OpenByClick(1);
    EXPECT_GT(tickInk(0), 0);
    EXPECT_EQ(tickInk(1), 0);
    // Swaps the two checks directly in the bar, which shows that the tick follows the item's flag
    // and not its position.
    FindMenuItem(bar, MenuId::mnuOpSe)->checked = false;
    FindMenuItem(bar, MenuId::mnuOpSpeNo)->checked = true;
    EXPECT_EQ(tickInk(0), 0);
    EXPECT_GT(tickInk(1), 0);
}

TEST_F(MenuBarTest, AccessLetterIsUnderlined) {
    struct Case {
        int menu;
        int item;   // -1: the title
        int letter; // code point index of the letter in the shown caption, -1: none
    };
    // The indexes count the shown caption from 0. In "ファイル(F)" four characters and the bracket
    // come before F, so its index is 5.
    const Case cases[] = {{0, -1, 5}, {1, -1, 6}, {0, 0, 7}, {0, 1, 3}, {1, 0, 4}, {1, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << "/" << c.item);
        bar = GameBar(false);
        OpenByClick(c.menu);
        Image img = Draw();
        Box cap = c.item < 0 ? Titles(img)[c.menu] : ItemCaptions(img).at(c.item);
        // Collects the columns with black ink in the three rows under the text. The row and
        // thickness of the underline are left open; just its horizontal extent is tested.
        std::set<int> under;
        for (int y = cap.y + cap.h; y < cap.y + cap.h + 3; ++y)
            for (int x = cap.x; x < cap.x + cap.w; ++x)
                if (img.at(x, y) == kBlack) under.insert(x);
        std::set<int> letter;
        // One glyph is 7 columns wide, so letter 5 covers cap.x + 35 to cap.x + 41. For letter -1
        // the loop does not run, and the empty set then demands that nothing is underlined.
        for (int x = 0; c.letter >= 0 && x < 7; ++x) letter.insert(cap.x + 7 * c.letter + x);
        EXPECT_EQ(under, letter);
    }
}

TEST(FindMenuItem, SearchesItemsOfAllMenus) {
    MenuBar bar = GameBar(true);
    MenuItem* joy = FindMenuItem(bar, MenuId::mnuUseJoy);
    ASSERT_NE(joy, nullptr);
    // The result must be the element inside the bar, since other tests change checked through this
    // pointer.
    EXPECT_EQ(joy, &bar.menus[1].items[3]);
    EXPECT_EQ(FindMenuItem(bar, MenuId::mnuNew), &bar.menus[0].items[0]);
    EXPECT_EQ(FindMenuItem(bar, MenuId::mnuFile), nullptr) << "a menu title is no item";
}

} // namespace
