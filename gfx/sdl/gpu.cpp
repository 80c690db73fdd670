#include "gfx/sdl/gpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace varo {

namespace {

constexpr int kGpuFromScale = 3;

// What actually draws: the renderer's name, and for OpenGL the driver's renderer string.
std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return "unknown";
    std::string name = info.name != nullptr ? info.name : "unknown";
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return name + " (software)";
    if (name.rfind("opengl", 0) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        if (glGetString != nullptr)
            if (const unsigned char* gl = glGetString(kGlRenderer))
                name += std::string(" ") + reinterpret_cast<const char*>(gl);
    }
    return name;
}

bool isSoftware(const std::string& name) {
    for (const char* soft : {"software", "llvmpipe", "softpipe", "swrast"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

// Without a GPU's device node every OpenGL driver is a software one, and finding that out would
// load it: llvmpipe alone keeps some 80 MB. Elsewhere than Linux, assume there may be a GPU.
bool mayHaveGpu() {
#if defined(__linux__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return true;
#endif
}

// Asked on a hidden window of its own, so that the game's window is recreated (as a GPU renderer
// needs) only for a GPU that will draw, and a software driver goes with the probe.
bool hardwareRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (probe == nullptr) return false;
    bool hardware = false;
    if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
        hardware = !isSoftware(rendererName(r));
        SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(probe);
    return hardware;
}

} // namespace

SDL_Renderer* OpenGpuRenderer(SDL_Window* window, int scale) {
    const char* forced = std::getenv("VARO_RENDERER");
    std::string want = forced != nullptr ? forced : "";
    if (want != "" && want != "surface" && want != "gpu") {
        std::fprintf(stderr, "varo: VARO_RENDERER=%s is neither surface nor gpu; choosing alone\n",
                     forced);
        want = "";
    }
    if (want == "surface" || (want == "" && scale < kGpuFromScale)) return nullptr;
    if (want == "" && !(mayHaveGpu() && hardwareRenderer())) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr && want == "gpu") renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        if (want == "gpu")
            std::fprintf(stderr,
                         "varo: no renderer for VARO_RENDERER=gpu (%s); using the window "
                         "surface\n",
                         SDL_GetError());
        return nullptr;
    }
    return renderer;
}

} // namespace varo
