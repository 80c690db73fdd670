#include "gfx/sdl/keys.h"

namespace varo {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},     {SDLK_RALT, 18},   {SDLK_PAUSE, 19},    {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},    {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},
    {SDLK_HOME, 36},     {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},     {SDLK_INSERT, 45}, {SDLK_DELETE, 46},
};

} // namespace

int VirtualKeyFromSdl(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= 'A' && key <= 'Z') return key;
    if (key >= '0' && key <= '9') return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    for (const KeyPair& p : kNamedKeys)
        if (p.sdl == key) return p.vk;
    return 0;
}

std::array<SDL_Scancode, 2> ScancodesForVirtualKey(int vk) {
    std::array<SDL_Scancode, 2> out{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN};
    if (vk <= 0) return out;
    std::size_t n = 0;
    auto add = [&](SDL_Keycode key) {
        SDL_Scancode sc = SDL_GetScancodeFromKey(key);
        if (sc != SDL_SCANCODE_UNKNOWN && n < out.size()) out[n++] = sc;
    };
    if (vk >= 'A' && vk <= 'Z') {
        add(vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        add(vk);
    } else if (vk >= 112 && vk <= 123) {
        add(SDLK_F1 + (vk - 112));
    } else {
        // Keypad Enter shares Return's code but the game only ever asks about the main keys.
        for (const KeyPair& p : kNamedKeys)
            if (p.vk == vk && p.sdl != SDLK_KP_ENTER) add(p.sdl);
    }
    return out;
}

} // namespace varo
