// The SDL toolkit under the dummy video driver: scaling, key and mouse translation, the Alt+Enter
// toggle and what Present puts on the window.

#include "gfx/scale.h"
#include "gfx/sdl/keys.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "gfx/sdl/session_bus.h"
#include "sdl_dummy.h"
#include "sdl_helpers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace varo {
namespace {

using test::noise;
using test::toolkitWindow;

// Polls until the toolkit has nothing more to deliver. Polling is also what makes it act on events
// it keeps to itself, such as Alt+Enter or a window drag, so tests call this even when they expect
// an empty result.
std::vector<InputEvent> drain(Toolkit& tk) {
    std::vector<InputEvent> out;
    InputEvent ev;
    while (tk.PollEvent(ev)) out.push_back(ev);
    return out;
}

// Queues a key event as the keyboard would report it, with the scancode looked up from the keycode
// in SDL's active keymap. Pushing an event does not change SDL's own record of which keys are
// held.
void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
}

// The picture is 357 x 340, and the expected scale leaves room around it: 1050 rows would hold
// three times 340, yet the answer is 2. The width limits it too, as 700 columns hold one copy of
// 357 but not two, and a display smaller than the picture still gets 1.
TEST(SdlScale, WindowScaleForDisplay) {
    struct Case {
        int w, h, scale;
    } cases[] = {
        {1920, 1050, 2}, {3840, 2130, 4}, {1366, 738, 1}, {2560, 1410, 3},
        {1024, 768, 1},  {800, 600, 1},   {300, 200, 1},  {700, 2130, 1}, // narrow display
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// Fullscreen at 1920 x 1080 holds the picture at scale 3, 1071 x 1020, with borders of 424 and 30.
// Mouse (514, 57) is then (90, 27) inside the picture, which is pixel (30, 9). A point on the
// border maps to (-1, -1).
TEST(SdlScale, LetterboxAndMouseMapping) {
    struct Case {
        int winW, winH, outW, outH; // window points, output pixels
        int x, y;                   // mouse in points
        int scale, px, py;
    } cases[] = {
        {357, 340, 357, 340, 30, 9, 1, 30, 9},
        {1071, 1020, 1071, 1020, 92, 29, 3, 30, 9}, // inside one 3x3 block
        {1071, 1020, 1071, 1020, 1070, 1019, 3, 356, 339},
        {1920, 1080, 1920, 1080, 424 + 90, 30 + 27, 3, 30, 9}, // centred in fullscreen
        {1920, 1080, 1920, 1080, 423, 29, 3, -1, -1},          // just outside, on the border
        {714, 680, 1428, 1360, 60, 18, 4, 30, 9},              // high-DPI drawable
    };
    for (const Case& c : cases) {
        PictureLayout l = FitPicture(c.outW, c.outH);
        EXPECT_EQ(l.scale, c.scale);
        // The mouse comes in window points while the layout is in output pixels. In the high-DPI
        // case, 714 points cover 1428 pixels, so (60, 18) becomes (120, 36) and, at scale 4,
        // picture pixel (30, 9).
        PicturePoint p = MapToPicture(l, c.winW, c.winH, c.outW, c.outH, c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.outW << " " << c.x;
        EXPECT_EQ(p.y, c.py) << c.outH << " " << c.y;
    }
}

// The scale stays at least 1 and an offset is not negative, even where the picture does not fit.
// In 355 x 680 the height would hold two copies but the width not even one, so the scale is 1 and
// the rows are centred: (680 - 340) / 2 = 170.
TEST(SdlScale, WindowsAWindowManagerResizedKeepThePictureAndTheUpdateInside) {
    struct Case {
        int outW, outH;
        int scale, offsetX, offsetY;
    } layouts[] = {
        {357, 340, 1, 0, 0},
        {355, 680, 1, 0, 170}, // narrower: starts at the left edge, the right is cut
        {200, 100, 1, 0, 0},
        {800, 900, 2, 43, 110}, // larger: centred
        {1, 1, 1, 0, 0},
    };
    for (const Case& c : layouts) {
        SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH);
        PictureLayout l = FitPicture(c.outW, c.outH);
        EXPECT_EQ(l.scale, c.scale);
        EXPECT_EQ(l.offsetX, c.offsetX);
        EXPECT_EQ(l.offsetY, c.offsetY);
    }
    // A rectangle to send, the output size, and the part that lies inside. {0, 19, 200, 321} in a
    // 200 x 100 output keeps 100 - 19 = 81 rows, and one wholly outside becomes all zeros.
    struct Clip {
        OutputRect r;
        int outW, outH;
        OutputRect want;
    } clips[] = {
        {{0, 0, 357, 340}, 357, 340, {0, 0, 357, 340}},
        {{-1, 170, 357, 340}, 355, 680, {0, 170, 355, 340}}, // the update X refused
        {{0, 19, 200, 321}, 200, 100, {0, 19, 200, 81}},
        {{300, 50, 20, 20}, 200, 100, {}}, // wholly outside: nothing to send
        {{-30, -30, 20, 20}, 200, 100, {}},
        {{43, 110, 714, 680}, 800, 900, {43, 110, 714, 680}},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(testing::Message()
                     << c.r.x << "," << c.r.y << " in " << c.outW << "x" << c.outH);
        OutputRect r = ClipToOutput(c.r, c.outW, c.outH);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

// A US keyboard as SDL describes it, to derive the other layouts from.
Keymap usKeymap() {
    // Keys not set below stay 0, which is SDLK_UNKNOWN. The loops rely on SDL numbering the
    // scancodes of A to Z, 1 to 9 and F1 to F12 consecutively.
    Keymap m{};
    for (int i = 0; i < 26; ++i) m[SDL_SCANCODE_A + i] = 'a' + i;
    for (int i = 0; i < 9; ++i) m[SDL_SCANCODE_1 + i] = '1' + i;
    // The digit 0 stands apart because its scancode follows that of 9, while its character comes
    // before '1'.
    m[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) m[SDL_SCANCODE_F1 + i] = SDLK_F1 + i;
    const std::pair<SDL_Scancode, SDL_Keycode> named[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {SDL_SCANCODE_SPACE, SDLK_SPACE},
        {SDL_SCANCODE_LEFT, SDLK_LEFT},
        {SDL_SCANCODE_UP, SDLK_UP},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {SDL_SCANCODE_DOWN, SDLK_DOWN},
        {SDL_SCANCODE_LALT, SDLK_LALT},
        {SDL_SCANCODE_RALT, SDLK_RALT},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
        {SDL_SCANCODE_SEMICOLON, ';'},
        {SDL_SCANCODE_COMMA, ','},
        {SDL_SCANCODE_PERIOD, '.'},
        {SDL_SCANCODE_SLASH, '/'},
    };
    for (auto [sc, key] : named) m[sc] = key;
    return m;
}

// A keymap gives the keycode that each scancode types, indexed by scancode.
struct Layout {
    const char* name;
    Keymap keymap;
};

// US, two where the letters sit elsewhere (one of them on punctuation positions), and one
// with no Latin letter at all.
std::vector<Layout> layouts() {
    // Each other layout starts as a copy of the US one, so digits, arrows and modifiers stay put
    // and just the changed keys are listed.
    Keymap us = usKeymap();
    Keymap de = us; // QWERTZ
    std::swap(de[SDL_SCANCODE_Y], de[SDL_SCANCODE_Z]);
    Keymap fr = us; // AZERTY: M moves to the US semicolon, which leaves the M position a comma
    std::swap(fr[SDL_SCANCODE_A], fr[SDL_SCANCODE_Q]);
    std::swap(fr[SDL_SCANCODE_W], fr[SDL_SCANCODE_Z]);
    fr[SDL_SCANCODE_SEMICOLON] = 'm';
    fr[SDL_SCANCODE_M] = ',';
    Keymap dvorak = us;
    // Character i is what the key at the i-th US letter position types. The US E, Q, W and Z
    // positions hold punctuation here, so S, W, V and Z sit on the four punctuation keys set
    // below.
    const char* dvorakLetters = "axje.uidchtnmbrl'poygk,qf;"; // at the US A..Z positions
    for (int i = 0; i < 26; ++i) dvorak[SDL_SCANCODE_A + i] = dvorakLetters[i];
    dvorak[SDL_SCANCODE_SEMICOLON] = 's';
    dvorak[SDL_SCANCODE_COMMA] = 'w';
    dvorak[SDL_SCANCODE_PERIOD] = 'v';
    dvorak[SDL_SCANCODE_SLASH] = 'z';
    Keymap ru = us; // ЙЦУКЕН
    const char* cyrillic = "фисвуапршолдьтщзйкыегмцчня";
    for (int i = 0; i < 26; ++i) {
        // Each of these letters takes two bytes in UTF-8, hence the step of 2. The low 5 bits of
        // the first byte and the low 6 of the second make the code point: the first letter, D1 84,
        // gives 0x11 << 6 | 0x04 = 0x444.
        const auto* p = reinterpret_cast<const unsigned char*>(cyrillic) + 2 * i;
        ru[SDL_SCANCODE_A + i] = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    }
    ru[SDL_SCANCODE_PERIOD] = 0x44E; // ю
    return {{"us", us}, {"de", de}, {"fr", fr}, {"dvorak", dvorak}, {"ru", ru}};
}

// A letter belongs to the key that types it in the layout. Where no key types it, as in the
// Russian layout, it belongs to the key at its US position. So on QWERTZ 'Z' is the key at the US
// Y, while on the Russian layout it stays at the US Z.
TEST(SdlKeys, LettersByLabelOrElseByPosition) {
    struct Case {
        const char* layout;
        int vk;
        SDL_Scancode key; // the physical key that means it
    } cases[] = {
        {"us", 'Z', SDL_SCANCODE_Z},
        {"us", 'F', SDL_SCANCODE_F},
        {"de", 'Z', SDL_SCANCODE_Y},
        {"de", 'Y', SDL_SCANCODE_Z},
        {"de", 'S', SDL_SCANCODE_S},
        {"fr", 'Z', SDL_SCANCODE_W},
        {"fr", 'W', SDL_SCANCODE_Z},
        {"fr", 'M', SDL_SCANCODE_SEMICOLON},
        {"fr", 'E', SDL_SCANCODE_E},
        {"dvorak", 'Z', SDL_SCANCODE_SLASH},
        {"dvorak", 'F', SDL_SCANCODE_Y},
        {"dvorak", 'O', SDL_SCANCODE_S},
        {"dvorak", 'N', SDL_SCANCODE_L},
        {"dvorak", 'E', SDL_SCANCODE_D},
        {"dvorak", 'S', SDL_SCANCODE_SEMICOLON},
        {"ru", 'Z', SDL_SCANCODE_Z},
        {"ru", 'F', SDL_SCANCODE_F},
        {"ru", 'O', SDL_SCANCODE_O},
        {"ru", 'N', SDL_SCANCODE_N},
        {"ru", 'E', SDL_SCANCODE_E},
        {"ru", 'S', SDL_SCANCODE_S},
    };
    std::vector<Layout> all = layouts();
    auto keymapOf = [&](std::string_view name) -> const Keymap& {
        for (const Layout& l : all)
            if (name == l.name) return l.keymap;
        // A mistyped name in the table fails the test instead of quietly checking some other
        // layout.
        throw std::logic_error("no such layout");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + static_cast<char>(c.vk));
        const Keymap& m = keymapOf(c.layout);
        // The key event and the timer's key-state reading agree on the key.
        EXPECT_EQ(VirtualKeyFor(c.key, m[c.key], m), c.vk);
        // The result has room for two keys, since a modifier such as Alt has a left and a right
        // one. A letter fills the first slot and leaves the second unknown.
        auto keys = ScancodesForVirtualKey(c.vk, m);
        EXPECT_EQ(keys[0], c.key);
        EXPECT_EQ(keys[1], SDL_SCANCODE_UNKNOWN);
    }

    // Wherever a layout has a letter, no other key stands for it, so no key means two letters
    // and no letter two keys.
    for (const Layout& l : all) {
        SCOPED_TRACE(l.name);
        for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
            auto code = static_cast<SDL_Scancode>(sc);
            int vk = VirtualKeyFor(code, l.keymap[sc], l.keymap);
            // Virtual-key codes for letters equal the capital ASCII letters. Other codes are
            // skipped, because a modifier's code stands for two keys and would not lead back to
            // the same one.
            if (vk >= 'A' && vk <= 'Z') {
                EXPECT_EQ(ScancodesForVirtualKey(vk, l.keymap)[0], code);
            }
        }
    }
    const Keymap& fr = keymapOf("fr");
    EXPECT_EQ(VirtualKeyFor(SDL_SCANCODE_M, ',', fr), 0); // M is labelled elsewhere
    const Keymap& ru = keymapOf("ru");
    EXPECT_EQ(VirtualKeyFor(SDL_SCANCODE_PERIOD, 0x44E, ru), 0); // no US letter there
    // With no scancode there is no position to fall back on, and the character is not a Latin
    // letter, so the result is 0.
    EXPECT_EQ(VirtualKeyFor(SDL_SCANCODE_UNKNOWN, 0x44F, ru), 0);
}

// The expected numbers are Windows virtual-key codes: 37 to 40 for the arrows, 112 for F1, 16 to
// 18 for Shift, Ctrl and Alt. The left and right modifiers share one code, and Caps Lock has none
// here, which is reported as 0.
TEST(SdlKeys, NamedKeysByLabel) {
    Keymap us = usKeymap();
    struct Case {
        SDL_Keycode sym;
        int vk;
    } cases[] = {
        {SDLK_z, 90},      {SDLK_a, 65},       {SDLK_0, 48},     {SDLK_9, 57},
        {SDLK_LEFT, 37},   {SDLK_UP, 38},      {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
        {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13},  {SDLK_F1, 112},   {SDLK_F2, 113},
        {SDLK_F12, 123},   {SDLK_SPACE, 32},   {SDLK_LALT, 18},  {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},  {SDLK_CAPSLOCK, 0},
    };
    for (const Case& c : cases) {
        // Finds the key that types this symbol in the US map, since VirtualKeyFor wants both the
        // key and its symbol.
        SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
        for (int i = 0; i < SDL_NUM_SCANCODES; ++i)
            if (us[i] == c.sym) sc = static_cast<SDL_Scancode>(i);
        EXPECT_EQ(VirtualKeyFor(sc, c.sym, us), c.vk) << c.sym;
    }
    EXPECT_EQ(ScancodesForVirtualKey(37, us)[0], SDL_SCANCODE_LEFT);
    EXPECT_EQ(ScancodesForVirtualKey(113, us)[0], SDL_SCANCODE_F2);
    // Both Alt keys must come back, or holding the right one would go unnoticed when the key state
    // is read by virtual key.
    auto alt = ScancodesForVirtualKey(18, us);
    EXPECT_EQ(alt[0], SDL_SCANCODE_LALT);
    EXPECT_EQ(alt[1], SDL_SCANCODE_RALT);
    EXPECT_EQ(ScancodesForVirtualKey(0, us)[0], SDL_SCANCODE_UNKNOWN);
}

// Holds a toolkit and the SDL window it opened. A test calls open() first, and one that needs
// several toolkits in turn resets the old one before calling it again.
class SdlToolkitTest : public ::testing::Test {
  protected:
    // A failed ASSERT returns from this function alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well. Draining at the end discards the start-up events,
    // so tests can count just the ones they push.
    void open(int scale) {
        tk = CreateSdlToolkit({scale});
        ASSERT_NE(tk, nullptr);
        window = toolkitWindow();
        ASSERT_NE(window, nullptr);
        drain(*tk);
    }
    std::unique_ptr<Toolkit> tk;
    // Borrowed from SDL and looked up again by each open(); not to be used once the toolkit is
    // reset.
    SDL_Window* window = nullptr;
};

TEST_F(SdlToolkitTest, WindowStartsHiddenWithCaptionAndShows) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "V ARO");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    tk->ShowWindow();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    // The non-ASCII caption checks that the title passes through as UTF-8 unchanged.
    tk->SetCaption("V ARO 30 fps ファイル");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "V ARO 30 fps ファイル");
}

TEST_F(SdlToolkitTest, ActiveKeymapIsSdlsOwn) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    // Reads the keymap SDL itself uses, which ties the hand-made maps above to the real format:
    // same indexing, same keycodes.
    Keymap m = ActiveKeymap();
    EXPECT_EQ(m[SDL_SCANCODE_Z], SDLK_z);
    EXPECT_EQ(ScancodesForVirtualKey(90, m)[0], SDL_SCANCODE_Z);
    EXPECT_EQ(ScancodesForVirtualKey(37, m)[0], SDL_SCANCODE_LEFT);
    EXPECT_FALSE(tk->KeyIsDown(90));
}

TEST_F(SdlToolkitTest, KeyEventsCarryCodeRepeatAndAlt) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    pushKey(SDL_KEYDOWN, SDLK_z);
    pushKey(SDL_KEYDOWN, SDLK_z, KMOD_NONE, 1);
    pushKey(SDL_KEYUP, SDLK_z);
    pushKey(SDL_KEYDOWN, SDLK_CAPSLOCK); // no code: dropped
    pushKey(SDL_KEYDOWN, SDLK_F2, KMOD_RALT);
    auto evs = drain(*tk);
    // Five events go in and four come out, since Caps Lock has no virtual-key code.
    ASSERT_EQ(evs.size(), 4u);
    EXPECT_EQ(evs[0].kind, EventKind::KeyDown);
    EXPECT_EQ(evs[0].key, 90);
    EXPECT_FALSE(evs[0].repeat);
    EXPECT_TRUE(evs[1].repeat);
    EXPECT_EQ(evs[2].kind, EventKind::KeyUp);
    EXPECT_EQ(evs[2].key, 90);
    EXPECT_EQ(evs[3].key, 113);
    // The right Alt counts as Alt too, and a key other than Return pressed with it still reaches
    // the game.
    EXPECT_TRUE(evs[3].alt);
}

TEST_F(SdlToolkitTest, AltEnterTogglesFullscreenAndNeverReachesTheGame) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    pushKey(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_LALT);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    auto evs = drain(*tk);
    // The Alt of the chord goes down but its release is kept back, so that the menu bar does
    // not take it for Alt pressed alone.
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].key, 18);
    EXPECT_EQ(evs[1].kind, EventKind::KeyDown); // a plain Return still reaches the game
    EXPECT_EQ(evs[1].key, 13);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);

    // The right Alt works as well, and the second chord leaves fullscreen. Both the press and the
    // release of Return are swallowed, so nothing is delivered.
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT);
    pushKey(SDL_KEYUP, SDLK_RETURN, KMOD_RALT);
    EXPECT_TRUE(drain(*tk).empty());
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(SdlToolkitTest, MouseArrivesInPictureCoordinatesAtScale3) {
    ASSERT_NO_FATAL_FAILURE(open(3));
    auto push = [&](Uint32 type, int x, int y, Uint8 button, Uint32 state) {
        SDL_Event ev{};
        ev.type = type;
        // SDL_Event is a union in which the window id lies at the same place for button and motion
        // events, so this serves both kinds.
        ev.button.windowID = SDL_GetWindowID(window);
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = x;
            ev.motion.y = y;
            ev.motion.state = state;
        } else {
            ev.button.x = x;
            ev.button.y = y;
            ev.button.button = button;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&ev);
    };
    push(SDL_MOUSEBUTTONDOWN, 30 * 3, 9 * 3, SDL_BUTTON_RIGHT, 0);
    // The + 2 picks the last of the three window pixels that show one picture pixel: 302 / 3 is
    // still 100. SDL's left and middle masks must arrive as bits 1 and 4.
    push(SDL_MOUSEMOTION, 100 * 3 + 2, 200 * 3 + 2, 0, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
    push(SDL_MOUSEBUTTONUP, 356 * 3 + 2, 339 * 3 + 2, SDL_BUTTON_MIDDLE, 0);
    auto evs = drain(*tk);
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].kind, EventKind::MouseDown);
    EXPECT_EQ(evs[0].x, 30);
    EXPECT_EQ(evs[0].y, 9);
    // The button bits are 1 for left, 2 for right and 4 for middle, which is not SDL's own button
    // numbering, where middle is 2 and right is 3.
    EXPECT_EQ(evs[0].buttons, 2);
    EXPECT_EQ(evs[1].kind, EventKind::MouseMove);
    EXPECT_EQ(evs[1].x, 100);
    EXPECT_EQ(evs[1].y, 200);
    EXPECT_EQ(evs[1].buttons, 1 | 4);
    EXPECT_EQ(evs[2].kind, EventKind::MouseUp);
    EXPECT_EQ(evs[2].x, 356);
    EXPECT_EQ(evs[2].y, 339);
    EXPECT_EQ(evs[2].buttons, 4);
}

TEST_F(SdlToolkitTest, DragMovesTheWindowAndSwallowsItsMouseEvents) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    // A known starting point for the arithmetic below: the press at (50, 60) and the motion to
    // (70, 55) shift the window by (20, -5), from (100, 100) to (120, 95).
    SDL_SetWindowPosition(window, 100, 100);
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 50;
    ev.button.y = 60;
    SDL_PushEvent(&ev);
    // Drained to the end, as the game does each pass: SDL hands out events pushed after a
    // pump only on the next pump.
    auto down = drain(*tk);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(down[0].kind, EventKind::MouseDown);
    // The drag starts after the press was delivered, as when the game decides from the press that
    // the window should move. From here to the release the toolkit keeps the mouse events.
    tk->BeginWindowDrag();

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 70;
    move.motion.y = 55;
    move.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&move);
    // The release is a copy of the press and so still says (50, 60). The position checked below
    // shows that it ends the drag without moving the window back.
    SDL_Event up = ev;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    SDL_PushEvent(&up);
    EXPECT_TRUE(drain(*tk).empty());
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 95);

    // After the drag, motion reaches the game again.
    SDL_PushEvent(&move);
    auto evs = drain(*tk);
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0].kind, EventKind::MouseMove);
}

TEST_F(SdlToolkitTest, WaitEventKeepsTheEventItWokeOn) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    pushKey(SDL_KEYDOWN, SDLK_z);
    // The event is already queued, so the wait returns at once; it must leave the event for
    // PollEvent to deliver.
    tk->WaitEvent(1000);
    InputEvent in;
    ASSERT_TRUE(tk->PollEvent(in));
    EXPECT_EQ(in.key, 90);
    // An underflowed remaining time must not block.
    std::uint32_t t0 = tk->TimeGetTime();
    // Unsigned wrap-around makes this 4294967291 ms, almost 50 days if taken at face value. It is
    // what a caller gets by subtracting a time 5 ms past its deadline.
    tk->WaitEvent(0u - 5u);
    EXPECT_LT(tk->TimeGetTime() - t0, 500u);
}

TEST_F(SdlToolkitTest, PresentPutsThePictureOnTheWindow) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(open(scale));
        Image pic(kWindowWidth, kWindowHeight);
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x)
                pic.row(y)[x] = Rgb(x & 255, y & 255, (x * 7 + y) & 255);
        tk->Present(WholePicture(pic));
        SDL_Surface* s = SDL_GetWindowSurface(window);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, kWindowWidth * scale);
        ASSERT_EQ(s->h, kWindowHeight * scale);
        // Reads one pixel of the window surface as Rgb. The pitch counts bytes and may exceed the
        // width times 4, so the row is found through it, and SDL_GetRGB hides the surface's
        // channel order.
        auto at = [&](int x, int y) {
            Uint8 r, g, b;
            Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        y * s->pitch + x * 4);
            SDL_GetRGB(p, s->format, &r, &g, &b);
            return Rgb(r, g, b);
        };
        // Two opposite corners and some inner points. At scale 2 each of the four copies of a
        // pixel is compared, which catches a blit that fills just part of a block.
        for (auto [x, y] : {std::pair{0, 0}, {356, 339}, {100, 50}, {255, 19}, {301, 7}})
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    EXPECT_EQ(at(x * scale + dx, y * scale + dy), pic.at(x, y))
                        << x << "," << y << " +" << dx << "," << dy;
        // Without the reset, the next open() would create its toolkit while the old one still
        // lived, and toolkitWindow, which returns the window with the lowest id, could find the
        // old window.
        tk.reset();
    }
}

// The window surface read back at 1x.
Image surfacePicture(SDL_Window* window, int scale) {
    // The offsets are 0 because the callers' windows are an exact multiple of the picture.
    // PictureAt1x also fails the test if the copies of a scaled pixel differ.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    return test::PictureAt1x(scale, s->w, s->h, 0, 0, [s](int x, int y) {
        Uint8 r, g, b;
        Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                    y * s->pitch + x * 4);
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return Rgb(r, g, b);
    });
}

// The parts of a frame are read where they lie, and a part marked unchanged keeps what was
// sent before; after a drop-down everything is drawn again.
TEST_F(SdlToolkitTest, PresentReadsThePartsWhereTheyLie) {
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(open(scale));
        // Each part gets noise from its own seed, so a part drawn in the wrong place or left stale
        // shows up as many wrong pixels.
        Image bar = noise(kWindowWidth, kWindowHeight, 1), display = noise(256, 320, 2);
        Image panel = noise(kWindowWidth - kPanelLeft, kClientHeight, 3);
        Image dropped = noise(kWindowWidth, kWindowHeight, 4);
        // A nonzero newDisplay or newPanel is the seed for a fresh picture of that part; 0 keeps
        // the one it had. The flags go into the frame as they are.
        struct Step {
            const char* what;
            int newDisplay, newPanel;
            bool composed, barChanged, panelChanged;
        };
        // The order matters, as each step builds on what the one before left on the window. The
        // last step marks bar and panel unchanged although the drop-down covered them, so Present
        // must itself know that they have to be drawn again.
        const Step steps[] = {
            {"first", 0, 0, false, true, true},
            {"the playfield alone", 5, 0, false, false, false},
            {"the panel", 6, 7, false, false, true},
            {"a drop-down", 8, 0, true, true, true},
            {"after the drop-down", 9, 0, false, false, false},
        };
        for (const Step& st : steps) {
            SCOPED_TRACE(st.what);
            if (st.newDisplay) display = noise(256, 320, st.newDisplay);
            if (st.newPanel) panel = noise(panel.w, panel.h, st.newPanel);
            // The frame holds pointers to the images and copies nothing, so they must live through
            // Present. A composed frame passes the whole window picture in the first slot, where
            // other frames pass the bar.
            WindowFrame f{st.composed ? &dropped : &bar,
                          &display,
                          &panel,
                          st.composed,
                          st.barChanged,
                          st.panelChanged};
            tk->Present(f);
            // Written out here rather than through ComposeWindow, so that a fault shared by the
            // two shows.
            Image want = st.composed ? dropped : Image(kWindowWidth, kWindowHeight);
            // The bar takes the top rows across the full width. Below it the panel starts at
            // kPanelLeft, the playfield fills 320 rows to its left, and rows beneath those are
            // black. A composed frame skips the loop, as its picture is already whole.
            for (int y = 0; y < kWindowHeight && !st.composed; ++y)
                for (int x = 0; x < kWindowWidth; ++x)
                    want.row(y)[x] = y < kMenuBarHeight ? bar.at(x, y)
                                     : x >= kPanelLeft
                                         ? panel.at(x - kPanelLeft, y - kMenuBarHeight)
                                     : y - kMenuBarHeight < 320 ? display.at(x, y - kMenuBarHeight)
                                                                : kBlack;
            Image got = surfacePicture(window, scale);
            // Mismatches are counted and checked once, since a check per pixel could print over a
            // hundred thousand failures for one fault.
            int wrong = 0;
            for (std::size_t i = 0; i < want.px.size(); ++i) wrong += got.px[i] != want.px[i];
            EXPECT_EQ(wrong, 0);
        }
        tk.reset();
    }
}

TEST_F(SdlToolkitTest, PresentFollowsTheSizeTheWindowManagerForces) {
    ASSERT_NO_FATAL_FAILURE(open(1));
    Image pic(kWindowWidth, kWindowHeight);
    // Blue is 0x40 or 0x41, so no picture pixel is black and the border cannot pass for picture.
    // The x >> 8 part tells columns 256 apart from each other, where red repeats.
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) pic.row(y)[x] = Rgb(x & 255, y & 255, 0x40 + (x >> 8));
    struct Case {
        int w, h;
        int scale, offsetX, offsetY; // where picture pixel (0, 0) lands
    } cases[] = {
        {355, 680, 1, 0, 170}, // narrower and taller than the picture
        {200, 100, 1, 0, 0},   // smaller both ways
        {800, 900, 2, 43, 110},
        {357, 340, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SDL_SetWindowSize(window, c.w, c.h);
        // Draining lets the toolkit see the size change before the next Present, which must then
        // lay the picture out anew.
        drain(*tk);
        tk->Present(WholePicture(pic));
        tk->Present(WholePicture(pic)); // the second sends rows, not the whole surface
        SDL_Surface* s = SDL_GetWindowSurface(window);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, c.w);
        ASSERT_EQ(s->h, c.h);
        auto at = [&](int x, int y) {
            Uint8 r, g, b;
            Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        y * s->pitch + x * 4);
            SDL_GetRGB(p, s->format, &r, &g, &b);
            return Rgb(r, g, b);
        };
        // Every seventh row and fifth column is sampled, border included, which keeps the test
        // quick while still crossing the edges of the picture.
        for (int y = 0; y < c.h; y += 7)
            for (int x = 0; x < c.w; x += 5) {
                int px = x - c.offsetX, py = y - c.offsetY;
                // The bounds are tested on window pixels before dividing by the scale. Integer
                // division rounds toward zero, so at scale 2 an offset of -1 would otherwise
                // become 0 and count as inside.
                bool inside = px >= 0 && py >= 0 && px < kWindowWidth * c.scale &&
                              py < kWindowHeight * c.scale;
                std::uint32_t want = inside ? pic.at(px / c.scale, py / c.scale) : Rgb(0, 0, 0);
                ASSERT_EQ(at(x, y), want) << x << "," << y;
            }
    }
}

// Each signal must become exactly one Close event. std::raise returns after the handler has run,
// so the drain that follows finds it; without a handler the signal would end the test process.
TEST_F(SdlToolkitTest, HangUpTermAndInterruptAskTheGameToClose) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        ASSERT_NO_FATAL_FAILURE(open(1));
        std::raise(sig);
        auto evs = drain(*tk);
        ASSERT_EQ(evs.size(), 1u);
        EXPECT_EQ(evs[0].kind, EventKind::Close);
        tk.reset();
    }
}

// A program started under nohup inherits an ignored SIGHUP and is meant to outlive its terminal,
// so the toolkit must not put its own handler in place of that.
TEST(SdlToolkit, AHangUpIgnoredAtStartStaysIgnored) {
    struct sigaction ignore {
    }, before{}, after{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &before);
    {
        auto tk = CreateSdlToolkit({1});
        ASSERT_NE(tk, nullptr);
        drain(*tk);
        std::raise(SIGHUP);
        EXPECT_TRUE(drain(*tk).empty());
    }
    // Puts back the action the test found and, in the same call, fetches the one in force after
    // the toolkit was destroyed, which must still be to ignore the signal.
    sigaction(SIGHUP, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    // Once the toolkit is gone, the hang-up has its old meaning again.
    {
        auto tk = CreateSdlToolkit({1});
        ASSERT_NE(tk, nullptr);
    }
    // A null new action changes nothing and just reads the current one.
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Sets an environment variable for one scope, so later tests in the process see the original.
class ScopedEnv {
  public:
    // A null value unsets the variable for the scope. The name is kept as a pointer, so it must
    // outlive the object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, because the pointer from getenv may not survive the setenv
        // below. An empty optional records that the variable was not set, which differs from being
        // set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlToolkit, WithoutADisplayReturnsNullAfterOneLine) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Saves the driver setting for the whole test. The loop overwrites it directly, and the
    // destructor restores what was there before.
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    for (const char* driver : {"x11", ""}) { // "": SDL's own choice, which falls back to offscreen
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        testing::internal::CaptureStderr();
        auto tk = CreateSdlToolkit({1});
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tk, nullptr);
        std::size_t at = err.find("varo: cannot open a window");
        EXPECT_NE(at, std::string::npos) << err;
        // Searching again from just past the first match shows that the message was printed once.
        EXPECT_EQ(err.find("varo:", at + 1), std::string::npos) << err;
    }
}

// AvoidSessionBusAutolaunch may change the address just when there is neither an address nor a
// socket in the runtime directory. In the first two cases a bus can be found, and the variable
// must stay as it was.
TEST(SessionBus, OnlyADesktopWithoutABusGetsNone) {
    std::string runtime = testing::TempDir() + "varo-runtime-" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    std::string socket = runtime + "/bus";
    // A null address or after means that the variable is unset.
    struct Case {
        const char* what;
        const char* address; // DBUS_SESSION_BUS_ADDRESS before
        bool busSocket;      // XDG_RUNTIME_DIR/bus exists
        const char* after;
    };
    const Case cases[] = {
        {"the desktop names its bus", "unix:path=/run/user/1000/bus", false,
         "unix:path=/run/user/1000/bus"},
        {"the bus socket in XDG_RUNTIME_DIR", nullptr, true, nullptr},
        {"no bus at all", nullptr, false, "disabled:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnv dir("XDG_RUNTIME_DIR", runtime.c_str());
        // Removes the file left by an earlier case, so that busSocket alone decides whether it
        // exists.
        std::remove(socket.c_str());
        // An ordinary empty file stands in for the socket, which is enough because the case
        // depends on the path existing and nobody connects to it.
        if (c.busSocket) std::fclose(std::fopen(socket.c_str(), "w"));
        AvoidSessionBusAutolaunch();
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Both sides turn a null pointer into the text (unset), so that an unset variable can be
        // compared and printed like any other value.
        EXPECT_EQ(now ? std::string(now) : "(unset)", c.after ? c.after : "(unset)");
    }
    // rmdir removes just empty directories, so the file goes first.
    std::remove(socket.c_str());
    rmdir(runtime.c_str());
}

TEST(SdlToolkit, EndProcessExitsWithSuccess) {
    // The statement runs in a child process, as EndProcess does not return. If it did return, or
    // if no toolkit was made, the exit code would be 3 and the test would fail.
    EXPECT_EXIT(
        {
            auto tk = CreateSdlToolkit({1});
            if (tk) tk->EndProcess();
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SdlToolkit, ExecutableDirEndsWithSlash) {
    std::string dir = SdlExecutableDir();
    ASSERT_FALSE(dir.empty());
    // The final slash lets a caller append a file name directly.
    EXPECT_EQ(dir.back(), '/');
}

} // namespace
} // namespace varo
