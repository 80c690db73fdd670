#include "app/recorded_game.h"
#include "gfx/web/web_toolkit.h"
#include "shell/settings.h"

#include <emscripten.h>

#include <memory>
#include <string>

// The touch controls read where the game is: a tap starts it from the title, and the menu bar,
// while it is active, takes taps as mouse presses.
// clang-format off
EM_JS(void, varo_page_game, (const void* mode, const void* menuOpen, const void* menuSelected), {
    Module.varo.page.game = {mode: mode, open: menuOpen, selected: menuSelected};
});
// clang-format on

int main() {
    using namespace varo;
    const std::string dir = "/";
    SettingsFiles settings = SettingsFilesFor(dir);
    std::unique_ptr<WebToolkit> tk = CreateWebToolkit({LoadScaleSetting(settings.read)});
    // Closing or hiding the page is the browser's way of ending the program: keep what the
    // player has then, as the exit path would.
    PlayRecordedGames(*tk, settings, dir, [&tk](Game& g) {
        tk->OnPageHidden([&g] { SaveSettings(g); });
        static_assert(sizeof g.GameMode == 2 && sizeof g.form.menu.open == 4);
        varo_page_game(&g.GameMode, &g.form.menu.open, &g.form.menu.selected);
    });
}
