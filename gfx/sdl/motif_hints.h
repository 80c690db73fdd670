#pragma once

#include <SDL.h>

namespace varo {

// Asks the window manager for a frame that can only be moved and closed: no minimise, no
// maximise and no resize, as a fixed window on the original platform had. X11 only, and only
// where the window manager honours Motif hints; call before the window is first shown.
void OfferOnlyMoveAndClose(SDL_Window* window);

} // namespace varo
