#pragma once

// Puts the window picture on screen at a whole-number scale, centred on black: into the window
// surface, or on big screens with a hardware renderer through the GPU (gfx/sdl/gpu.h).

#include "gfx/image.h"
#include "gfx/scale.h"
#include "gfx/window_frame.h"

#include <SDL.h>

namespace varo {

class Presenter {
  public:
    explicit Presenter(SDL_Window* window);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Call when the window changed size or mode; also done by Present when the output changed.
    void Refresh();
    // Call when the window's contents were lost (an expose): the next present sends it all.
    void Invalidate() { clearAll_ = true; }
    void Present(const WindowFrame& frame);

    const PictureLayout& Layout() const { return layout_; }
    int OutputWidth() const { return outW_; }
    int OutputHeight() const { return outH_; }

  private:
    void refreshGpu();
    void presentGpu(const WindowFrame& frame);
    bool directFormat(const SDL_Surface* out) const;
    void presentConverted(const WindowFrame& frame, SDL_Surface* out);
    // Scales n pixels of a window-picture row y, from window column x, into the surface.
    void putSpan(SDL_Surface* out, int y, int x, const std::uint32_t* src, int n);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int outW_ = 0;
    int outH_ = 0;
    bool clearAll_ = true; // the surface is new: black all round, then everything
    bool drawAll_ = true;  // every part of the picture, changed or not
    PictureLayout layout_;
    // For window formats the direct loops do not handle: the picture composed, and SDL's view
    // of it, both made once, when first needed.
    Image composed_;
    SDL_Surface* composedView_ = nullptr;
    // The GPU path (gfx/sdl/gpu.h), when chosen: composed_ goes up into the texture.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

} // namespace varo
