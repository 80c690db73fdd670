#pragma once

// The GPU path for big screens: the 1x picture goes up as a streaming texture and the GPU
// scales it by the same whole factor as the window surface path, nearest-neighbour, centred on
// black. Worth it only where the renderer is real hardware and the window is large; everywhere
// else the window surface is cheaper, so it stays the default there.

#include <SDL.h>

namespace varo {

// VARO_RENDERER=surface or gpu forces a path; otherwise the GPU is used at scales of 3 and
// more when SDL's renderer is hardware-accelerated and not a software rasteriser (software,
// llvmpipe, softpipe). Returns the renderer, or nullptr for the window surface.
SDL_Renderer* OpenGpuRenderer(SDL_Window* window, int scale);

} // namespace varo
