#include "app/startup.h"
#include "app/window_loop.h"
#include "gfx/win32/win32_toolkit.h"
#include "shell/settings.h"

#include <memory>

int main() {
    using namespace varo;
    UseParentConsole();
    SettingsFiles settings = SettingsFilesFor(Win32ExecutableDir());
    std::unique_ptr<Toolkit> tk = CreateWin32Toolkit({LoadScaleSetting(settings.read)});
    if (!tk) return 1;
    auto game = std::make_unique<Game>(*tk);
    WindowLoop loop(*game);
    game->SettingsPath = settings.save;
    game->SettingsReadPath = settings.read;
    game->SettingsOtherPath = settings.other;
    Main(*game);
}
