#include "app/startup.h"
#include "app/window_loop.h"
#include "gfx/web/web_toolkit.h"
#include "shell/settings.h"

#include <memory>

int main() {
    using namespace varo;
    SettingsFiles settings = SettingsFilesFor("/");
    std::unique_ptr<WebToolkit> tk = CreateWebToolkit({LoadScaleSetting(settings.read)});
    auto game = std::make_unique<Game>(*tk);
    WindowLoop loop(*game);
    game->SettingsPath = settings.save;
    game->SettingsReadPath = settings.read;
    game->SettingsOtherPath = settings.other;
    // Closing or hiding the page is the browser's way of ending the program: keep what the
    // player has then, as the exit path would.
    tk->OnPageHidden([g = game.get()] { SaveSettings(*g); });
    Main(*game);
}
