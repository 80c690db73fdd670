#include "app/recorded_game.h"
#include "gfx/web/web_toolkit.h"
#include "shell/settings.h"

#include <memory>
#include <string>

int main() {
    using namespace varo;
    const std::string dir = "/";
    SettingsFiles settings = SettingsFilesFor(dir);
    std::unique_ptr<WebToolkit> tk = CreateWebToolkit({LoadScaleSetting(settings.read)});
    // Closing or hiding the page is the browser's way of ending the program: keep what the
    // player has then, as the exit path would.
    PlayRecordedGames(*tk, settings, dir,
                      [&tk](Game& g) { tk->OnPageHidden([&g] { SaveSettings(g); }); });
}
