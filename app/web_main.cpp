#include "app/playback.h"
#include "app/recorded_game.h"
#include "gfx/web/web_toolkit.h"
#include "replay/folder.h"
#include "replay/format.h"
#include "shell/file_ops.h"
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
    std::unique_ptr<WebToolkit> tk =
        CreateWebToolkit({LoadScaleSetting(settings.read), kReplayMaxBytes});
    // The settings and the recordings share the browser's small store: when it is full, the
    // oldest recordings make room, for the settings any of them, for a recording all but the
    // best.
    const std::string replays = ReplayFolderFor(dir);
    SetStoreGiveWay([replays](const std::string& path) {
        return RemoveOldestReplay(replays, path.starts_with(replays + "/"));
    });
    // A replay the player opens plays in the canvas as `varo --replay FILE` plays it in a
    // window; what stopped it, other than its end, stays on the page until the player has read
    // it.
    tk->OnReplayChosen([&tk](const std::string& path, const std::string& name) {
        // The line the desktop prints on stderr, with the player's own name for the file.
        auto show = [&](const PlaybackReport& report) {
            if (report.status == 0) {
                tk->ShowReplayOutcome("Replay ended",
                                      "The replay " + name + " has ended: " + report.out);
                return;
            }
            std::string whole = report.err;
            if (whole.starts_with("varo: ")) whole.erase(0, 6);
            while (!whole.empty() && whole.back() == '\n') whole.pop_back();
            if (std::size_t at = whole.find(path); at != std::string::npos)
                whole.replace(at, path.size(), name);
            tk->ShowReplayOutcome(report.status == 1 ? "Replay stopped" : "Replay not played",
                                  whole);
        };
        // An end or a difference is told while the last picture is held; a file that cannot
        // be played holds none.
        PlaybackReport report = PlayReplay(*tk, path, false, show);
        if (report.status != 2) return false;
        show(report);
        return true;
    });
    // Closing or hiding the page is the browser's way of ending the program: keep what the
    // player has then, as the exit path would. Each game's recording is offered as a file,
    // whether or not the store could keep it.
    PlayRecordedGames(
        *tk, settings, dir,
        [&tk](Game& g) {
            tk->OnPageHidden([&g] { SaveSettings(g); });
            static_assert(sizeof g.GameMode == 2 && sizeof g.form.menu.open == 4);
            varo_page_game(&g.GameMode, &g.form.menu.open, &g.form.menu.selected);
        },
        [&tk](const std::string& name, const std::string& bytes) {
            tk->OfferDownload(name, bytes);
        });
}
