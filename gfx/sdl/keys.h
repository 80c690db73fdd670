#pragma once

// Translation between SDL keys and the game's virtual key codes.

#include <SDL.h>

#include <array>

namespace varo {

// The virtual key code for the key's label under the current layout, or 0 when the game has
// no code for it.
int VirtualKeyFromSdl(SDL_Keycode key);

// The physical keys that produce a virtual key code (two for Shift, Ctrl and Alt);
// unused entries are SDL_SCANCODE_UNKNOWN.
std::array<SDL_Scancode, 2> ScancodesForVirtualKey(int vk);

} // namespace varo
