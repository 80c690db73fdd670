#pragma once

#include "game/game.h"

namespace varo {

// Handles every waiting window event, the 100 ms timer included, then returns. When the last
// frame test said no, it first sleeps until the frame is due (never past it).
void DoEvents(Game& g);

} // namespace varo
