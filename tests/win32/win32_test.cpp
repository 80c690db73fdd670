// The Win32 backend's pieces that need no window: the native menu built from the form's menu,
// GDI text, the joystick's axis scaling and the executable's folder. Runs under Wine.

#include "gfx/form.h"
#include "gfx/joy_axis.h"
#include "gfx/win32/gdi_text.h"
#include "gfx/win32/native_menu.h"
#include "gfx/win32/parent_console.h"
#include "gfx/win32/utf16.h"
#include "gfx/win32/win32_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace varo;

namespace {

std::wstring menuString(HMENU menu, int position) {
    wchar_t buffer[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), buffer, 128, MF_BYPOSITION);
    return buffer;
}

UINT stateOf(HMENU menu, int position) {
    return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

int inked(const TextBitmap& t) {
    return static_cast<int>(
        std::count_if(t.alpha.begin(), t.alpha.end(), [](std::uint8_t a) { return a > 128; }));
}

// The first and last columns with ink, or -1 for a blank line.
std::pair<int, int> inkColumns(const TextBitmap& t) {
    int first = -1, last = -1;
    for (int x = 0; x < t.w; ++x)
        for (int y = 0; y < t.h; ++y)
            if (t.alpha[static_cast<std::size_t>(y) * t.w + x] > 0) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(NativeMenu, BuiltFromTheFormsMenuWithCaptionsChecksAndShortcut) {
    Form1 form;
    FindMenuItem(form.menu, MenuId::mnuUseJoy)->enabled = false;
    HMENU bar = BuildNativeMenu(form.menu);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuString(bar, 0), L"\u30D5\u30A1\u30A4\u30EB(&F)");
    EXPECT_EQ(menuString(bar, 1), L"\u30AA\u30D7\u30B7\u30E7\u30F3(&O)");

    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(menuString(file, 0), L"\u30AA\u30FC\u30D7\u30CB\u30F3\u30B0(&N)\tF2");
    EXPECT_TRUE(stateOf(file, 1) & MF_SEPARATOR);
    EXPECT_EQ(menuString(file, 2), L"\u7D42\u4E86(&E)");

    HMENU options = GetSubMenu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(options), 4);
    EXPECT_TRUE(stateOf(options, 0) & MF_CHECKED) << "sound is on at start";
    EXPECT_FALSE(stateOf(options, 1) & MF_CHECKED);
    EXPECT_TRUE(stateOf(options, 3) & MF_GRAYED) << "no joystick";
    EXPECT_EQ(menuString(options, 3),
              L"\u30B8\u30E7\u30A4\u30B9\u30C6\u30A3\u30C3\u30AF\u4F7F\u7528");

    // The form's later changes reach the native menu.
    FindMenuItem(form.menu, MenuId::mnuOpSe)->checked = false;
    FindMenuItem(form.menu, MenuId::mnuOpSpeNo)->checked = true;
    FindMenuItem(form.menu, MenuId::mnuUseJoy)->enabled = true;
    SyncNativeMenu(bar, form.menu);
    EXPECT_FALSE(stateOf(options, 0) & MF_CHECKED);
    EXPECT_TRUE(stateOf(options, 1) & MF_CHECKED);
    EXPECT_FALSE(stateOf(options, 3) & MF_GRAYED);
    DestroyMenu(bar);
}

TEST(NativeMenu, CommandIdsNameTheirItemsOnly) {
    Form1 form;
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < static_cast<int>(form.menu.menus[m].items.size()); ++i) {
            auto place = MenuPlaceOfCommand(form.menu, MenuCommandId(m, i));
            bool separator = form.menu.menus[m].items[i].separator();
            ASSERT_EQ(place.has_value(), !separator) << m << "," << i;
            if (place) {
                EXPECT_TRUE(place->menu == m && place->item == i);
            }
        }
    EXPECT_FALSE(MenuPlaceOfCommand(form.menu, 0));
    EXPECT_FALSE(MenuPlaceOfCommand(form.menu, MenuCommandId(2, 0)));
    EXPECT_FALSE(MenuPlaceOfCommand(form.menu, MenuCommandId(0, 7)));
}

TEST(GdiText, LinesInTheGamesFaces) {
    const FontSpec title{"Comic Sans MS", 48, true, true};
    TextBitmap varo = RenderTextGdi(title, "VARO");
    ASSERT_GT(varo.w, 0);
    ASSERT_GT(varo.h, 40);
    ASSERT_EQ(varo.alpha.size(), static_cast<std::size_t>(varo.w) * varo.h);
    EXPECT_GT(inked(varo), varo.w * varo.h / 20) << "the letters are drawn";
    EXPECT_GT(static_cast<int>(varo.alpha.size()) - inked(varo), varo.w * varo.h / 4)
        << "and the space around them is clear";

    TextBitmap longer = RenderTextGdi(title, "VARO VARO");
    EXPECT_GT(longer.w, varo.w * 3 / 2);
    EXPECT_EQ(longer.h, varo.h);

    // Bigger points, taller line; an empty line keeps its height and has no pixels.
    const FontSpec panel{"Modern", 18, true, false};
    TextBitmap hiscore = RenderTextGdi(panel, "HISCORE:");
    EXPECT_GT(inked(hiscore), 0);
    EXPECT_LT(hiscore.h, varo.h);
    TextBitmap empty = RenderTextGdi(panel, "");
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.h, hiscore.h);
    EXPECT_TRUE(empty.alpha.empty());
}

// The panel's captions and values as the form places them, in the faces the test prefix stands
// in for the Windows ones: each caption ends before its value starts, and the title's and the
// game over's prompts end inside the 256-pixel playfield.
TEST(GdiText, PanelCaptionsClearTheirValuesAndPromptsFitThePlayfield) {
    const FontSpec panel{"Modern", 18, true, false};
    struct Pair {
        const char* caption;
        int captionX;
        const char* value;
        int valueX;
    };
    const Pair pairs[] = {{"LIFE:", 7, "3", 63}, {"POWER:", 7, "10", 70}, {"POWER:", 7, "0", 70}};
    for (const Pair& p : pairs) {
        auto [captionFirst, captionLast] = inkColumns(RenderTextGdi(panel, p.caption));
        auto [valueFirst, valueLast] = inkColumns(RenderTextGdi(panel, p.value));
        ASSERT_GE(captionLast, 0) << p.caption;
        ASSERT_GE(valueFirst, 0) << p.value;
        EXPECT_LT(p.captionX + captionLast, p.valueX + valueFirst)
            << '"' << p.caption << "\" overlaps \"" << p.value << '"';
    }
    const FontSpec prompt{"Modern", 15, true, false};
    const std::pair<const char*, int> prompts[] = {{"PUSH Z KEY TO START GAME !!", 10},
                                                   {"PUSH F2 KEY TO OPENING !!", 20}};
    for (const auto& [text, x] : prompts) {
        auto [first, last] = inkColumns(RenderTextGdi(prompt, text));
        ASSERT_GE(last, 0) << text;
        EXPECT_LT(x + last, 256) << '"' << text << "\" runs past the playfield";
    }
}

TEST(JoyAxis, DriverRangeToPositionWithTheDeadZone) {
    struct Case {
        std::uint32_t raw, min, max;
        std::uint32_t position;
    };
    const Case cases[] = {
        {0, 0, 65535, 0},                // full left
        {65535, 0, 65535, 65535},        // full right
        {32767, 0, 65535, 32767},        // centre
        {32767 + 2600, 0, 65535, 32767}, // inside the dead zone
        {32767 - 2600, 0, 65535, 32767},
        {32767 + 3000, 0, 65535, 32767 + 3000},
        {500, 0, 1000, 32767}, // a driver with a small range
        {1000, 0, 1000, 65535},
        {2000, 0, 1000, 65535}, // past the range is clamped
        {7, 5, 5, 32767},       // a broken range reads as centred
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoyAxisPosition(JoyAxisFromRange(c.raw, c.min, c.max)), c.position)
            << c.raw << " in " << c.min << ".." << c.max;
}

TEST(JoyAxis, TheHatSteersLikeADpad) {
    struct Case {
        std::uint32_t pov;
        std::int16_t x, y; // from a stick at rest one unit off the centre
    };
    const Case cases[] = {
        {65535, 1, -1},                          // centred: the stick's own values
        {0, 1, -32768},                          // forward
        {4500, 32767, -32768},                   // forward and right
        {9000, 32767, -1},                       // right
        {13500, 32767, 32767},                   // back and right
        {18000, 1, 32767},                       // back
        {22500, -32768, 32767},                  // back and left
        {27000, -32768, -1},                     // left
        {31500, -32768, -32768},                 // forward and left
        {35999, 1, -32768},                      // just left of forward is still forward
        {2000, 1, -32768},                       // a continuous hat between the eight directions
        {7000, 32767, -1},       {36000, 1, -1}, // no reading
    };
    for (const Case& c : cases) {
        std::int16_t x = 1, y = -1;
        SteerWithPov(c.pov, x, y);
        EXPECT_EQ(x, c.x) << c.pov;
        EXPECT_EQ(y, c.y) << c.pov;
    }
}

TEST(Win32Paths, ExecutableFolderAndUtf16) {
    std::string dir = Win32ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(Utf16FromUtf8(dir)) / "win32_test.exe"));
    const std::string caption = "\xE5\x8A\xB9\xE6\x9E\x9C\xE9\x9F\xB3(&S)"; // 効果音(&S)
    EXPECT_EQ(Utf16FromUtf8(caption), L"\u52B9\u679C\u97F3(&S)");
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(caption)), caption);
}

// How varo.exe finds a console for what it prints, as the callers that start it leave its
// standard streams. The real calls cannot be seen under Wine, which gives a window program the
// terminal's descriptors.
TEST(ParentConsole, OnlyTheStreamsTheCallerLeftUnopenedGoToItsConsole) {
    struct Case {
        const char* what;
        bool outRedirected, errRedirected, attaches;
        bool attachTried, outReopened, errReopened;
    };
    const Case cases[] = {
        {"cmd: no handles, its console", false, false, true, true, true, true},
        {"Explorer: no handles, no console", false, false, false, true, false, false},
        {"varo --check FILE > out.txt", true, false, true, true, false, true},
        {"varo --version 2> err.txt", false, true, true, true, true, false},
        {"both redirected: no console is looked for", true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool tried = false, out = false, err = false;
        UseParentConsole({
            [&](FILE* s) { return s == stdout ? c.outRedirected : c.errRedirected; },
            [&] {
                tried = true;
                return c.attaches;
            },
            [&](FILE* s) { (s == stdout ? out : err) = true; },
        });
        EXPECT_EQ(tried, c.attachTried);
        EXPECT_EQ(out, c.outReopened);
        EXPECT_EQ(err, c.errReopened);
    }
}
