// The SDL toolkit on a real X server (tests/x11/run starts an Xvfb for it): what the server
// shows through the window surface and through the GPU path is the same picture, pixel for
// pixel, and the wait on the X connection delivers what arrives while it sleeps.

#include "sdl_helpers.h"

#include "gfx/sdl/sdl_toolkit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// After gtest: Xlib (SDL_syswm.h includes it) defines None and Bool as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace varo {
namespace {

using test::noise;
using test::toolkitWindow;

// What the X server holds in the window, at 1x.
Image serverPicture(SDL_Window* window, int scale) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes attrs{};
    XGetWindowAttributes(d, info.info.x11.window, &attrs);
    XImage* img =
        XGetImage(d, info.info.x11.window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (img == nullptr) {
        ADD_FAILURE() << "XGetImage failed";
        return Image(kWindowWidth, kWindowHeight);
    }
    const int ox = (attrs.width - kWindowWidth * scale) / 2;
    const int oy = (attrs.height - kWindowHeight * scale) / 2;
    Image pic = test::PictureAt1x(scale, attrs.width, attrs.height, ox, oy, [img](int x, int y) {
        return static_cast<std::uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
    });
    XDestroyImage(img);
    return pic;
}

// Plays a few frames with parts changing and returns what the server shows after each.
std::vector<Image> presentFrames(const char* renderer, int scale, bool& usedGpu) {
    setenv("VARO_RENDERER", renderer, 1);
    auto tk = CreateSdlToolkit({scale});
    unsetenv("VARO_RENDERER");
    std::vector<Image> shown;
    if (!tk) {
        ADD_FAILURE() << "no window";
        return shown;
    }
    tk->ShowWindow();
    SDL_Window* window = toolkitWindow();
    usedGpu = SDL_GetRenderer(window) != nullptr;
    Image bar = noise(kWindowWidth, kWindowHeight, 1), display = noise(256, 320, 2);
    Image panel = noise(kWindowWidth - kPanelLeft, kClientHeight, 3);
    Image dropped = noise(kWindowWidth, kWindowHeight, 4);
    InputEvent ev;
    for (int step = 0; step < 4; ++step) {
        if (step > 0) display = noise(256, 320, 10 + step);
        if (step == 2) panel = noise(panel.w, panel.h, 20);
        WindowFrame f{
            step == 3 ? &dropped : &bar, &display, &panel, step == 3, step == 0, step != 1};
        tk->Present(f);
        while (tk->PollEvent(ev)) {
        }
        shown.push_back(serverPicture(window, scale));
    }
    return shown;
}

TEST(X11, SurfaceAndGpuShowTheSamePicture) {
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        bool surfaceGpu = true, gpuGpu = false;
        std::vector<Image> surface = presentFrames("surface", scale, surfaceGpu);
        std::vector<Image> gpu = presentFrames("gpu", scale, gpuGpu);
        EXPECT_FALSE(surfaceGpu);
        if (!gpuGpu) GTEST_SKIP() << "SDL offers no renderer on this X server";
        ASSERT_EQ(surface.size(), gpu.size());
        for (std::size_t i = 0; i < surface.size(); ++i) {
            int wrong = 0;
            for (std::size_t p = 0; p < surface[i].px.size(); ++p)
                wrong += surface[i].px[p] != gpu[i].px[p];
            EXPECT_EQ(wrong, 0) << "frame " << i;
        }
        // And both are the picture: the panel at its place in the last normal frame.
        Image panel = noise(kWindowWidth - kPanelLeft, kClientHeight, 20);
        EXPECT_EQ(surface[2].at(kPanelLeft + 5, kMenuBarHeight + 7), panel.at(5, 7) & 0xFFFFFF);
    }
}

// An event that arrives while the toolkit sleeps on the X connection is delivered after it.
TEST(X11, WaitDeliversWhatArrivesWhileItSleeps) {
    auto tk = CreateSdlToolkit({1});
    ASSERT_TRUE(tk);
    tk->ShowWindow();
    SDL_Window* window = toolkitWindow();
    InputEvent ev;
    for (int i = 0; i < 20; ++i) {
        tk->WaitEvent(20);
        while (tk->PollEvent(ev)) {
        }
    }
    // A key press sent by another client to the window, as the server would deliver one.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XKeyEvent key{};
    key.type = KeyPress;
    key.display = other;
    key.window = info.info.x11.window;
    key.root = DefaultRootWindow(other);
    key.keycode = XKeysymToKeycode(other, 'z');
    key.same_screen = True;
    key.time = CurrentTime;
    XSendEvent(other, info.info.x11.window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    XFlush(other);
    bool got = false;
    for (int i = 0; i < 50 && !got; ++i) {
        tk->WaitEvent(100);
        while (tk->PollEvent(ev)) got |= ev.kind == EventKind::KeyDown && ev.key == vk::Z;
    }
    XCloseDisplay(other);
    EXPECT_TRUE(got);
}

} // namespace
} // namespace varo
