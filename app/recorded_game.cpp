/*
 * Joins a game to a window through a recorder, which is the toolkit the game is built on, then
 * hands over to Main for good. The settings paths are filled in first, because StartUp works them
 * out itself when SettingsPath is empty.
 */
#include "app/recorded_game.h"

#include "app/replay.h"
#include "app/startup.h"
#include "app/window_loop.h"
#include "gfx/replay_recorder.h"
#include "shell/replay_files.h"

#include <memory>

namespace varo {

void PlayRecordedGames(Toolkit& window, const SettingsFiles& settings, const std::string& exeDir,
                       const std::function<void(Game&)>& started) {
    ReplayRecorder recorder(window);
    auto game = std::make_unique<Game>(recorder);
    WindowLoop loop(*game);
    game->SettingsPath = settings.save;
    game->SettingsReadPath = settings.read;
    game->SettingsOtherPath = settings.other;
    StartRecorder(*game, recorder, ReplayFolderFor(exeDir));
    if (started) started(*game);
    Main(*game);
}

} // namespace varo
