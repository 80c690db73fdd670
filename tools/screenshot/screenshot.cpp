// Plays the title screen on the headless toolkit with the real fonts and writes the window
// picture at twice its size (the scale the game opens at on a common desktop), for whoever
// publishes the AppStream screenshot.
//
//   varo_screenshot OUT.png

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/screens.h"
#include "gfx/headless.h"
#include "gfx/sdl/ttf_text.h"
#include "tools/png/png.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace varo;

// Far enough into the title loop that the blinking prompt is showing.
constexpr int kTitlePresents = 40;
constexpr int kScale = 2;

Image TitlePicture(const std::filesystem::path& noSettings) {
    HeadlessToolkit tk(RenderTextTtf);
    tk.exeDir = noSettings.string() + "/";
    auto game = std::make_unique<Game>(tk);
    WindowLoop loop(*game);
    // A settings file that does not exist: the defaults, whatever the builder's own file says.
    game->SettingsPath = (noSettings / "VARO.INI").string();
    StartUp(*game);
    tk.StopAtPresent(kTitlePresents);
    try {
        TitleScreen(*game);
    } catch (const HeadlessStop&) {
    }
    return tk.picture;
}

std::vector<std::uint8_t> Enlarged(const Image& img) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(img.w) * img.h * kScale * kScale * 3);
    for (int y = 0; y < img.h * kScale; ++y)
        for (int x = 0; x < img.w * kScale; ++x) {
            const std::uint32_t c = img.at(x / kScale, y / kScale);
            rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        }
    return rgb;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varo_screenshot OUT.png\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        const Image title = TitlePicture(out.parent_path() / "no-settings");
        if (title.w == 0) throw std::runtime_error("the title screen presented nothing");
        const auto png = EncodePng(title.w * kScale, title.h * kScale, 3, Enlarged(title));
        std::filesystem::create_directories(out.parent_path());
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!file) throw std::runtime_error("cannot write " + out.string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varo_screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
