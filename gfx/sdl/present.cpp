#include "gfx/sdl/present.h"

#include "gfx/toolkit.h"

#include <cstring>

namespace varo {

// Drawing straight into the window surface with our own whole-factor loop skips the renderer's
// texture copy and general scaler: measured faster than a streaming texture on the software
// renderer, at 1x and 2x.

Presenter::Presenter(SDL_Window* window) : window_(window) {
    Refresh();
}

Presenter::~Presenter() = default;

void Presenter::Refresh() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ != nullptr) {
        outW_ = surface_->w;
        outH_ = surface_->h;
    } else {
        SDL_GetWindowSizeInPixels(window_, &outW_, &outH_);
    }
    layout_ = FitPicture(outW_, outH_);
    clearAll_ = true;
}

void Presenter::drawScaled(const Image& picture, SDL_Surface* out) {
    const int s = layout_.scale;
    const SDL_PixelFormat* f = out->format;
    const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 &&
                        f->Bmask == 0xFF && layout_.offsetX >= 0 && layout_.offsetY >= 0 &&
                        picture.w == kWindowWidth && picture.h == kWindowHeight;
    if (!direct) {
        // Unusual window formats or a display smaller than the picture: SDL converts and clips.
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(picture.px.data()), picture.w, picture.h, 32, picture.w * 4,
            SDL_PIXELFORMAT_XRGB8888);
        if (src == nullptr) return;
        SDL_Rect dst{layout_.offsetX, layout_.offsetY, picture.w * s, picture.h * s};
        SDL_BlitScaled(src, nullptr, out, &dst);
        SDL_FreeSurface(src);
        return;
    }
    const std::uint32_t alpha = f->Amask;
    auto* base = static_cast<std::uint8_t*>(out->pixels) +
                 static_cast<std::ptrdiff_t>(layout_.offsetY) * out->pitch + layout_.offsetX * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.w) * s * 4;
    for (int y = 0; y < picture.h; ++y) {
        const std::uint32_t* src = picture.row(y);
        auto* first = base + static_cast<std::ptrdiff_t>(y) * s * out->pitch;
        auto* d = reinterpret_cast<std::uint32_t*>(first);
        if (s == 1) {
            if (alpha == 0) {
                std::memcpy(d, src, rowBytes);
            } else {
                for (int x = 0; x < picture.w; ++x)
                    d[x] = src[x] | alpha;
            }
        } else if (s == 2) {
            for (int x = 0; x < picture.w; ++x) {
                std::uint32_t v = src[x] | alpha;
                d[2 * x] = v;
                d[2 * x + 1] = v;
            }
        } else {
            for (int x = 0; x < picture.w; ++x) {
                std::uint32_t v = src[x] | alpha;
                for (int k = 0; k < s; ++k)
                    d[x * s + k] = v;
            }
        }
        for (int k = 1; k < s; ++k)
            std::memcpy(first + k * out->pitch, first, rowBytes);
    }
}

void Presenter::Present(const Image& picture) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (out == nullptr) return;
    if (out != surface_ || out->w != outW_ || out->h != outH_) Refresh();
    if (clearAll_) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
    drawScaled(picture, out);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);

    if (clearAll_) {
        SDL_UpdateWindowSurface(window_);
        clearAll_ = false;
    } else {
        // Only the picture changes; the black border was sent once.
        SDL_Rect r{layout_.offsetX, layout_.offsetY, kWindowWidth * layout_.scale,
                   kWindowHeight * layout_.scale};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
}

} // namespace varo
