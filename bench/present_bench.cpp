// Times Present: through the toolkit as play presents (the playfield read from Display, the panel
// and the menu bar unchanged), a whole new picture, and for comparison a software renderer's
// streaming texture.
// Run headless (SDL_VIDEODRIVER=dummy) or under X (DISPLAY set).

#include "gfx/sdl/sdl_toolkit.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Passes run before anything is recorded, so the costs of the first calls stay out of the figures.
constexpr int kWarmup = 200;
constexpr int kRuns = 3000;

// The frame number moves only the red ramp, by one step. Frames 0 and 1 therefore differ at every
// pixel (at x = 255 red goes from 255 to 0), which the whole-picture test relies on.
void fillFrame(varo::Image& img, int frame) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            img.row(y)[x] = varo::Rgb((x + frame) & 255, (y * 3) & 255, (x ^ y) & 255);
}

void pump() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
}

// Sorts the caller's vector in place and needs at least one sample. With 3000 samples the median
// is element 1500 and p99 is element 2970 of the sorted times.
void report(const char* what, int scale, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    double median = us[us.size() / 2];
    double p99 = us[us.size() * 99 / 100];
    double total = 0;
    for (double v : us) total += v;
    // The rate comes from the mean, not the median: times that add up to 1,500,000 us over 3000
    // calls print as 2000 presents/s.
    std::printf("%-22s %dx  median %8.1f us  p99 %8.1f us  %8.0f presents/s\n", what, scale, median,
                p99, 1e6 * us.size() / total);
}

std::vector<double> timeLoop(const std::function<void(int)>& present) {
    std::vector<double> us;
    us.reserve(kRuns);
    // i counts from 0 through the warm-up, so present sees 0 to 3199 and the times of 200 to 3199
    // are kept.
    for (int i = 0; i < kWarmup + kRuns; ++i) {
        auto t0 = Clock::now();
        present(i);
        auto t1 = Clock::now();
        if (i >= kWarmup) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Events are drained after t1 is taken, so the pump never counts towards a sample.
        if (i % 64 == 0) pump();
    }
    return us;
}

bool benchToolkit(int scale) {
    auto tk = varo::CreateSdlToolkit({scale});
    if (!tk) return false;
    if (scale == 1) std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    tk->ShowWindow();
    // As in play: the playfield changes every frame, read straight from Display; the panel and
    // the menu bar stay.
    varo::Image bar(varo::kWindowWidth, varo::kWindowHeight);
    varo::Image panel(varo::kWindowWidth - varo::kPanelLeft, varo::kClientHeight);
    varo::Image displays[2] = {varo::Image(256, 320), varo::Image(256, 320)};
    fillFrame(bar, 0);
    fillFrame(panel, 0);
    fillFrame(displays[0], 0);
    fillFrame(displays[1], 1);
    // An untimed first call with the last two flags true; the timed calls below pass the same bar
    // and panel with all three flags false.
    tk->Present({&bar, &displays[0], &panel, false, true, true});
    // The lowest bit of i alternates the two displays, so from i = 1 on each call brings a
    // playfield unlike the one before.
    auto us = timeLoop([&](int i) {
        tk->Present({&bar, &displays[i & 1], &panel, false, false, false});
    });
    report("toolkit Present", scale, us);
    varo::Image frames[2] = {varo::Image(varo::kWindowWidth, varo::kWindowHeight),
                             varo::Image(varo::kWindowWidth, varo::kWindowHeight)};
    fillFrame(frames[0], 0);
    // The worst case: every pixel of the window changes.
    fillFrame(frames[1], 1);
    us = timeLoop([&](int i) { tk->Present(varo::WholePicture(frames[i & 1])); });
    report("  whole picture new", scale, us);
    return true;
}

// The alternative the toolkit does not use, kept here to show why.
void benchRendererTexture(int scale) {
    // Both hints must be in place before the objects they affect: the scale quality is read when
    // the texture is created, and "0" asks for nearest-pixel scaling.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_Window* win =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         varo::kWindowWidth * scale, varo::kWindowHeight * scale, SDL_WINDOW_SHOWN);
    // Each step runs only if the one before it gave an object; otherwise tex ends up null, nothing
    // is timed, and the clean-up below frees what was made.
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* tex =
        ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                varo::kWindowWidth, varo::kWindowHeight)
            : nullptr;
    if (tex != nullptr) {
        varo::Image frame(varo::kWindowWidth, varo::kWindowHeight);
        fillFrame(frame, 0);
        SDL_Rect dst{0, 0, varo::kWindowWidth * scale, varo::kWindowHeight * scale};
        auto us = timeLoop([&](int i) {
            // Flips the 24 colour bits of one pixel per pass, walking through the picture and
            // wrapping at its end; the whole picture is uploaded all the same.
            frame.px[static_cast<std::size_t>(i) % frame.px.size()] ^= 0xFFFFFF;
            // The pitch is in bytes: four for each pixel, with no padding between rows.
            SDL_UpdateTexture(tex, nullptr, frame.px.data(), frame.w * 4);
            SDL_RenderClear(ren);
            SDL_RenderCopy(ren, tex, nullptr, &dst);
            SDL_RenderPresent(ren);
        });
        report("renderer texture", scale, us);
    }
    // The texture goes before its renderer and the renderer before its window, because destroying
    // a renderer also frees its textures.
    if (tex) SDL_DestroyTexture(tex);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
}

} // namespace

int main() {
    for (int scale : {1, 2})
        if (!benchToolkit(scale)) return 1;
    // A failure here prints no line and leaves the exit code at 0, unlike a toolkit that cannot be
    // created.
    for (int scale : {1, 2}) benchRendererTexture(scale);
    return 0;
}
