#pragma once

// Translation between SDL keys and the game's virtual key codes.

#include <SDL.h>

#include <array>

namespace varo {

// What each physical key gives under a keyboard layout: the keycode for each scancode.
using Keymap = std::array<SDL_Keycode, SDL_NUM_SCANCODES>;

// The layout SDL has now (it follows layout switches while the program runs).
Keymap ActiveKeymap();

// The virtual key code of the physical key `scancode`, which gave `key` under the keymap, or 0
// when the game has no code for it. Letters go by the key's label; a key whose label is no
// Latin letter stands for the US letter in its position, as long as no key of the layout is
// labelled with that letter (so Z works on a Russian keyboard, and on a German one Z is still
// the key labelled Z).
int VirtualKeyFor(SDL_Scancode scancode, SDL_Keycode key, const Keymap& keymap);

// The physical keys that produce a virtual key code under the keymap (two for Shift, Ctrl and
// Alt); unused entries are SDL_SCANCODE_UNKNOWN. The inverse of VirtualKeyFor.
std::array<SDL_Scancode, 2> ScancodesForVirtualKey(int vk, const Keymap& keymap);

} // namespace varo
