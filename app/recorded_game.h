#pragma once

// The game on a real window, every game recorded: what each platform's main runs once its
// window is open.

#include "game/game.h"
#include "gfx/toolkit.h"
#include "replay/recording.h"
#include "shell/settings.h"

#include <functional>
#include <string>

namespace varo {

// Plays on `window` for ever, through a recorder that keeps each game in the replay folder that
// belongs with `exeDir`. `started` sees the game before its first title, for the platform's own
// hooks; `kept` gets each game's recording as it ends.
[[noreturn]] void PlayRecordedGames(Toolkit& window, const SettingsFiles& settings,
                                    const std::string& exeDir,
                                    const std::function<void(Game&)>& started = {},
                                    Recording::Kept kept = {});

} // namespace varo
