#include "app/startup.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "shell/settings.h"

#include <memory>

int main() {
    using namespace varo;
    std::string settings = SettingsPathFor(SdlExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateSdlToolkit({LoadScaleSetting(settings)});
    if (!tk) return 1;
    auto game = std::make_unique<Game>(*tk);
    game->SettingsPath = settings;
    Main(*game);
}
