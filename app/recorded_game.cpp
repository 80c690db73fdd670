/*
 * Wires one game to a window through a recorder, gives it its settings paths and replay folder,
 * and then runs it without returning.
 */
#include "app/recorded_game.h"

#include "app/startup.h"
#include "app/window_loop.h"
#include "replay/folder.h"
#include "replay/recording.h"

#include <memory>

namespace varo {

void PlayRecordedGames(Toolkit& window, const SettingsFiles& settings, const std::string& exeDir,
                       const std::function<void(Game&)>& started, Recording::Kept kept) {
    ReplayRecorder recorder(window);
    auto game = std::make_unique<Game>(recorder);
    WindowLoop loop(*game);
    // A non-empty save path here keeps StartUp from looking the three paths up itself.
    game->SettingsPath = settings.save;
    game->SettingsReadPath = settings.read;
    game->SettingsOtherPath = settings.other;
    Recording recording(*game, recorder, ReplayFolderFor(exeDir), std::move(kept));
    loop.recording = &recording;
    if (started) started(*game);
    Main(*game);
}

} // namespace varo
