// The game's own window parts on the real SDL toolkit.

#include "gfx/form.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "gfx/sdl/window_manager.h"
#include "sdl_dummy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace varo;

namespace {

// Queues a key event as SDL's keyboard would report it.
void key(Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

} // namespace

TEST(SdlGame, ClickOnAMenuTitleAtScale3OpensThatMenu) {
    auto tk = CreateSdlToolkit({3});
    ASSERT_NE(tk, nullptr);
    Form1 form;
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 256 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    InputEvent ev;
    while (tk->PollEvent(ev)) {
    }
    for (int title : {0, 1}) {
        SCOPED_TRACE(title);
        // Window pixels at scale 3: the middle of the first or second title.
        int x = (title == 0 ? 30 : 110) * 3, y = 9 * 3;
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        form.menu.open = -1;
        int seen = 0;
        while (tk->PollEvent(ev)) {
            ++seen;
            MenuHandleEvent(form.menu, ev, *tk, form.text);
        }
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(form.menu.open, title);
    }
}

TEST(SdlGame, AltEnterLeavesTheMenuBarAlone) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_NE(tk, nullptr);
    Form1 form;
    InputEvent ev;
    while (tk->PollEvent(ev)) {
    }
    key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDLK_LALT, KMOD_NONE);
    key(SDL_KEYUP, SDLK_RETURN, KMOD_NONE);
    while (tk->PollEvent(ev)) MenuHandleEvent(form.menu, ev, *tk, form.text);
    EXPECT_FALSE(MenuIsActive(form.menu));

    // Alt pressed and released alone still activates the bar.
    key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYUP, SDLK_LALT, KMOD_NONE);
    while (tk->PollEvent(ev)) MenuHandleEvent(form.menu, ev, *tk, form.text);
    EXPECT_TRUE(MenuIsActive(form.menu));
}

// Alt+Tab as SDL reports it: leaving, SDL lets go of the held Alt just before it says the focus
// went; coming back with Alt still held, it reports the Alt as pressed just after the focus came.
TEST(SdlGame, AltTabNeverActivatesTheMenuBar) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_NE(tk, nullptr);
    Form1 form;
    InputEvent ev;
    while (tk->PollEvent(ev)) {
    }
    auto focus = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    // Feeds what the toolkit delivers to the menu bar; the kinds it delivered.
    auto run = [&] {
        std::vector<EventKind> kinds;
        while (tk->PollEvent(ev)) {
            kinds.push_back(ev.kind);
            MenuHandleEvent(form.menu, ev, *tk, form.text);
            EXPECT_FALSE(MenuIsActive(form.menu));
        }
        return kinds;
    };
    using K = EventKind;

    key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYUP, SDLK_LALT, KMOD_NONE);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(run(), (std::vector<K>{K::KeyDown, K::FocusLost, K::FocusLost}));

    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYUP, SDLK_LALT, KMOD_NONE);
    EXPECT_EQ(run(), (std::vector<K>{K::FocusGained, K::KeyDown}));

    // Alt pressed and released alone with the focus still activates the bar, as F10 does.
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(run(), (std::vector<K>{K::FocusLost, K::FocusGained}));
    for (SDL_Keycode k : {SDLK_LALT, SDLK_F10}) {
        key(SDL_KEYDOWN, k, KMOD_NONE);
        key(SDL_KEYUP, k, KMOD_NONE);
        while (tk->PollEvent(ev)) MenuHandleEvent(form.menu, ev, *tk, form.text);
        EXPECT_EQ(form.menu.selected, 0) << k;
        form.menu.selected = -1;
    }
}

TEST(SdlGame, WithoutAWindowManagerTheGameMovesTheWindowItself) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_NE(tk, nullptr);
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 256 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    // The dummy driver has no window manager: no hit test, so the press reaches the game.
    EXPECT_FALSE(WindowManagerMovesWindows(window));
}
