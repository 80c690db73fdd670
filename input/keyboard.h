#pragma once

// The window's key handlers, and the 100 ms timer that reads the game's keys again.

#include "game/game.h"

namespace varo {

void Form_KeyDown(Game& g, int KeyCode, int Shift);
void Form_KeyUp(Game& g, int KeyCode, int Shift);
// The 100 ms safety net: re-reads the five game keys from the system.
void Timer1_Timer(Game& g);
// The system's view of a key: the 0x80 bit of the low byte is set while it is down.
std::int16_t GetKeyState(Game& g, int key);

} // namespace varo
