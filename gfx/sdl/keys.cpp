/*
 * Maps keys both ways between SDL and virtual key codes, by the label a key has in the layout and
 * then, for letters, by US position. ActiveKeymap takes a snapshot of the layout, and both lookups
 * work from the snapshot they are handed and keep no state. They share kNamedKeys, so an entry
 * added there serves both directions.
 */
#include "gfx/sdl/keys.h"

namespace varo {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Order matters where keys share a code: ScancodesForVirtualKey searches in this order, so the
// left Shift, Ctrl or Alt comes before the right one.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},     {SDLK_RALT, 18},   {SDLK_PAUSE, 19},    {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},    {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},
    {SDLK_HOME, 36},     {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},     {SDLK_INSERT, 45}, {SDLK_DELETE, 46},
};

bool isLatinLetter(SDL_Keycode key) { return key >= 'a' && key <= 'z'; }

// SDL's letter scancodes follow the alphabet, A to Z, at the US positions.
bool isLetterPosition(SDL_Scancode sc) { return sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z; }

SDL_Scancode usPosition(int letterVk) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letterVk - 'A'));
}

bool layoutHasLabel(const Keymap& keymap, SDL_Keycode key) {
    for (SDL_Keycode k : keymap)
        if (k == key) return true;
    return false;
}

// The code by label alone.
int labelCode(SDL_Keycode key) {
    if (isLatinLetter(key)) return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    for (const KeyPair& p : kNamedKeys)
        if (p.sdl == key) return p.vk;
    return 0;
}

} // namespace

Keymap ActiveKeymap() {
    Keymap keymap{};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        keymap[sc] = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    return keymap;
}

int VirtualKeyFor(SDL_Scancode scancode, SDL_Keycode key, const Keymap& keymap) {
    if (int vk = labelCode(key)) return vk;
    if (!isLetterPosition(scancode)) return 0;
    SDL_Keycode usLetter = 'a' + (scancode - SDL_SCANCODE_A);
    // On a Russian layout the key at SDL_SCANCODE_Z gives 'a' + 25 = 'z', then 90; where some key
    // is labelled z, the position yields to it.
    return layoutHasLabel(keymap, usLetter) ? 0 : usLetter - 'a' + 'A';
}

std::array<SDL_Scancode, 2> ScancodesForVirtualKey(int vk, const Keymap& keymap) {
    std::array<SDL_Scancode, 2> out{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN};
    if (vk <= 0) return out;
    std::size_t n = 0;
    auto add = [&](SDL_Keycode key) {
        // Testing n before each write keeps it inside out; a third key with the same label is
        // dropped.
        for (int sc = 0; sc < SDL_NUM_SCANCODES && n < out.size(); ++sc)
            if (keymap[sc] == key) out[n++] = static_cast<SDL_Scancode>(sc);
    };
    if (vk >= 'A' && vk <= 'Z') {
        SDL_Keycode letter = vk - 'A' + 'a';
        add(letter);
        SDL_Scancode at = usPosition(vk);
        // Mirrors VirtualKeyFor: the position counts only when no key has the label and the key
        // there has no code of its own.
        if (n == 0 && !isLatinLetter(keymap[at]) && labelCode(keymap[at]) == 0) out[0] = at;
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
