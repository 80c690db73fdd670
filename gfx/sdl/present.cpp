#include "gfx/sdl/present.h"

#include "gfx/sdl/gpu.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varo {

// Drawing straight into the window surface with our own whole-factor loop skips the renderer's
// texture copy and general scaler: measured faster than a streaming texture on the software
// renderer, at 1x and 2x. The playfield is read straight from Display and sent every frame; the
// panel and the menu bar are scaled and sent only when they changed. What goes to the screen is
// whole rows of the window: under X a rectangle narrower than the window costs the server more
// per pixel than the full width does.

Presenter::Presenter(SDL_Window* window) : window_(window) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    renderer_ = OpenGpuRenderer(window_, FitPicture(w, h).scale);
    if (renderer_ != nullptr) {
        composed_ = Image(kWindowWidth, kWindowHeight);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kWindowWidth, kWindowHeight);
        if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        if (texture_ == nullptr) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    Refresh();
}

Presenter::~Presenter() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (composedView_ != nullptr) SDL_FreeSurface(composedView_);
}

void Presenter::refreshGpu() {
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    layout_ = FitPicture(outW_, outH_);
    clearAll_ = true;
}

// The picture is kept whole at 1x and only its changed rows go up; the GPU scales it and the
// rest of the output is cleared to black every frame, as a renderer's back buffer needs.
void Presenter::presentGpu(const WindowFrame& frame) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != outW_ || h != outH_) refreshGpu();
    const bool all = clearAll_ || drawAll_ || frame.composed;
    ComposeWindow(frame, composed_);
    const int top = all || frame.barChanged ? 0 : kMenuBarHeight;
    SDL_Rect rows{0, top, kWindowWidth, kWindowHeight - top};
    SDL_UpdateTexture(texture_, &rows, composed_.row(top), kWindowWidth * 4);
    drawAll_ = frame.composed;
    clearAll_ = false;
    const int s = layout_.scale;
    SDL_Rect dst{layout_.offsetX, layout_.offsetY, kWindowWidth * s, kWindowHeight * s};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void Presenter::Refresh() {
    if (renderer_ != nullptr) {
        refreshGpu();
        return;
    }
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

// Doubles each of the n pixels of src into d, setting the alpha bits the window format wants.
void doubleRow(std::uint32_t* d, const std::uint32_t* src, int n, std::uint32_t alpha) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi32(static_cast<int>(alpha));
    for (; x + 4 <= n; x += 4) {
        __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; x < n; ++x) d[2 * x] = d[2 * x + 1] = src[x] | alpha;
}

} // namespace

bool Presenter::directFormat(const SDL_Surface* out) const {
    const SDL_PixelFormat* f = out->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 &&
           f->Bmask == 0xFF && layout_.offsetX >= 0 && layout_.offsetY >= 0 &&
           layout_.offsetX + kWindowWidth * layout_.scale <= out->w &&
           layout_.offsetY + kWindowHeight * layout_.scale <= out->h;
}

void Presenter::putSpan(SDL_Surface* out, int y, int x, const std::uint32_t* src, int n) {
    const int s = layout_.scale;
    const std::uint32_t alpha = out->format->Amask;
    auto* first = static_cast<std::uint8_t*>(out->pixels) +
                  static_cast<std::ptrdiff_t>(layout_.offsetY + y * s) * out->pitch +
                  static_cast<std::ptrdiff_t>(layout_.offsetX + x * s) * 4;
    auto* d = reinterpret_cast<std::uint32_t*>(first);
    if (s == 1) {
        if (alpha == 0) {
            std::memcpy(d, src, static_cast<std::size_t>(n) * 4);
        } else {
            for (int i = 0; i < n; ++i) d[i] = src[i] | alpha;
        }
    } else if (s == 2) {
        doubleRow(d, src, n, alpha);
    } else {
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = src[i] | alpha;
            for (int k = 0; k < s; ++k) d[i * s + k] = v;
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(n) * s * 4;
    for (int k = 1; k < s; ++k) std::memcpy(first + k * out->pitch, first, bytes);
}

// Unusual window formats or a window smaller than the picture: SDL converts and clips.
void Presenter::presentConverted(const WindowFrame& frame, SDL_Surface* out) {
    if (composedView_ == nullptr) {
        // Made on first use only: the usual formats never need the extra picture.
        composed_ = Image(kWindowWidth, kWindowHeight);
        composedView_ =
            SDL_CreateRGBSurfaceWithFormatFrom(composed_.px.data(), composed_.w, composed_.h, 32,
                                               composed_.w * 4, SDL_PIXELFORMAT_XRGB8888);
        if (composedView_ == nullptr) return;
    }
    ComposeWindow(frame, composed_);
    if (composed_.w != kWindowWidth || composed_.h != kWindowHeight) return;
    const int s = layout_.scale;
    SDL_Rect dst{layout_.offsetX, layout_.offsetY, kWindowWidth * s, kWindowHeight * s};
    SDL_BlitScaled(composedView_, nullptr, out, &dst);
    SDL_UpdateWindowSurface(window_);
}

void Presenter::Present(const WindowFrame& frame) {
    // Whole pictures come at the window picture's size, or not at all.
    if (frame.composed && (frame.bar->w != kWindowWidth || frame.bar->h != kWindowHeight)) return;
    if (renderer_ != nullptr) {
        presentGpu(frame);
        return;
    }
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (out == nullptr) return;
    if (out != surface_ || out->w != outW_ || out->h != outH_) Refresh();
    if (clearAll_) {
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        drawAll_ = true;
    }
    if (!directFormat(out)) {
        presentConverted(frame, out);
        clearAll_ = false;
        return;
    }
    const bool all = drawAll_ || frame.composed;
    const bool bar = all || frame.barChanged;
    const bool panel = all || frame.panelChanged;
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
    if (frame.composed) {
        for (int y = 0; y < kWindowHeight; ++y) putSpan(out, y, 0, frame.bar->row(y), kWindowWidth);
    } else {
        if (bar)
            for (int y = 0; y < kMenuBarHeight; ++y)
                putSpan(out, y, 0, frame.bar->row(y), kWindowWidth);
        for (int y = kMenuBarHeight; y < kWindowHeight; ++y) {
            if (y - kMenuBarHeight < kPlayfieldRows || all)
                putSpan(out, y, 0, PlayfieldRow(frame, y), kPanelLeft);
            if (panel)
                putSpan(out, y, kPanelLeft, frame.panel->row(y - kMenuBarHeight),
                        kWindowWidth - kPanelLeft);
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    // A drop-down leaves its pixels over the panel; the frame after it is drawn whole again.
    drawAll_ = frame.composed;

    if (clearAll_) {
        SDL_UpdateWindowSurface(window_);
        clearAll_ = false;
        return;
    }
    // Whole rows of the surface, from the first row that changed to the picture's last.
    const int s = layout_.scale;
    const int top = bar ? 0 : kMenuBarHeight;
    OutputRect o = ClipToOutput({0, layout_.offsetY + top * s, outW_, (kWindowHeight - top) * s},
                                out->w, out->h);
    SDL_Rect r{o.x, o.y, o.w, o.h};
    if (r.w > 0 && r.h > 0) SDL_UpdateWindowSurfaceRects(window_, &r, 1);
}

} // namespace varo
