#pragma once

// The window's icon, made from the sprite sheet.

#include "gfx/image.h"
#include "gfx/toolkit.h"

namespace varo {

// The ship as the desktop icon shows it, cut from the sprite sheet at run time: its level
// frame, enlarged to size x size without smoothing, transparent where its mask keeps the
// background. The same picture the installed icon files show.
IconImage ShipIcon(const Image& spriteSheet, int size);

} // namespace varo
