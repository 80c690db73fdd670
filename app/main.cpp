#include "app/startup.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "gfx/sdl/text.h"
#include "shell/settings.h"

#include <memory>
#include <thread>

int main() {
    using namespace varo;
    // Fonts load while the window opens: both take tens of milliseconds and need nothing of
    // each other. The game itself starts only once both are done.
    std::thread fonts(WarmUpText);
    std::string settings = SettingsPathFor(SdlExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateSdlToolkit({LoadScaleSetting(settings)});
    fonts.join();
    if (!tk) return 1;
    auto game = std::make_unique<Game>(*tk);
    game->SettingsPath = settings;
    Main(*game);
}
