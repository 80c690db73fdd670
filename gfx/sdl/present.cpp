#include "gfx/sdl/present.h"

#include "gfx/toolkit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varo {

// Drawing straight into the window surface with our own whole-factor loop skips the renderer's
// texture copy and general scaler: measured faster than a streaming texture on the software
// renderer, at 1x and 2x.

Presenter::Presenter(SDL_Window* window) : window_(window) { Refresh(); }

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

namespace {

// Doubles each pixel of src[x0..x1) into d, setting the alpha bits the window format wants.
void doubleRow(std::uint32_t* d, const std::uint32_t* src, int x0, int x1, std::uint32_t alpha) {
    int x = x0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi32(static_cast<int>(alpha));
    for (; x + 4 <= x1; x += 4) {
        __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; x < x1; ++x) d[2 * x] = d[2 * x + 1] = src[x] | alpha;
}

} // namespace

bool Presenter::directFormat(const Image& picture, const SDL_Surface* out) const {
    const SDL_PixelFormat* f = out->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 &&
           f->Bmask == 0xFF && layout_.offsetX >= 0 && layout_.offsetY >= 0 &&
           picture.w == kWindowWidth && picture.h == kWindowHeight;
}

void Presenter::drawScaled(const Image& picture, SDL_Surface* out) {
    const int s = layout_.scale;
    if (!directFormat(picture, out)) {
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
    const std::uint32_t alpha = out->format->Amask;
    auto* base = static_cast<std::uint8_t*>(out->pixels) +
                 static_cast<std::ptrdiff_t>(layout_.offsetY) * out->pitch + layout_.offsetX * 4;
    const int x0 = 0, x1 = picture.w;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.w) * s * 4;
    for (int y = 0; y < picture.h; ++y) {
        const std::uint32_t* src = picture.row(y);
        auto* first = base + static_cast<std::ptrdiff_t>(y) * s * out->pitch;
        auto* d = reinterpret_cast<std::uint32_t*>(first);
        if (s == 1) {
            if (alpha == 0) {
                std::memcpy(d + x0, src + x0, rowBytes);
            } else {
                for (int x = x0; x < x1; ++x) d[x] = src[x] | alpha;
            }
        } else if (s == 2) {
            doubleRow(d, src, x0, x1, alpha);
        } else {
            for (int x = x0; x < x1; ++x) {
                std::uint32_t v = src[x] | alpha;
                for (int k = 0; k < s; ++k) d[x * s + k] = v;
            }
        }
        for (int k = 1; k < s; ++k)
            std::memcpy(first + k * out->pitch + x0 * s * 4, first + x0 * s * 4, rowBytes);
    }
}

void Presenter::Present(const Image& picture) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (out == nullptr) return;
    if (out != surface_ || out->w != outW_ || out->h != outH_) Refresh();
    if (clearAll_) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    // The playfield changes every frame, so the whole picture is drawn and sent each time.
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
    drawScaled(picture, out);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);

    if (clearAll_) {
        SDL_UpdateWindowSurface(window_);
        clearAll_ = false;
    } else {
        const int k = layout_.scale;
        SDL_Rect r{layout_.offsetX, layout_.offsetY, picture.w * k, picture.h * k};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
}

} // namespace varo
