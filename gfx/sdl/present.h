#pragma once

// Puts the composed window picture on screen at a whole-number scale, centred on black.

#include "gfx/image.h"
#include "gfx/scale.h"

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
    void Present(const Image& picture);

    const PictureLayout& Layout() const { return layout_; }
    int OutputWidth() const { return outW_; }
    int OutputHeight() const { return outH_; }

  private:
    bool directFormat(const Image& picture, const SDL_Surface* out) const;
    void drawScaled(const Image& picture, SDL_Surface* out);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int outW_ = 0;
    int outH_ = 0;
    bool clearAll_ = true;
    PictureLayout layout_;
};

} // namespace varo
