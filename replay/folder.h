#pragma once

// Where the recorded games are kept, and how many.

#include "shell/settings.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace varo {

constexpr int kReplaysKept = 20; // the last games, besides the best one

// A copy that keeps VARO.INI beside itself keeps a "replays" folder there too; an installed copy,
// or one whose folder cannot be written, keeps them in the state folder ($XDG_STATE_HOME/varo,
// ~/.local/state/varo; %LOCALAPPDATA%\varo on Windows). Empty when there is nowhere.
std::string ChooseReplayFolder(const SettingsPlace& place, const std::string& stateDir);
std::string ReplayFolderFor(const std::string& exeDir);
std::string ReplayStateDir();

// Makes the folder and checks that it can be written; empty on success, otherwise why not.
std::string PrepareReplayFolder(const std::string& folder);

// The file name of a game recorded at `when`, n-th in its second, with its final score.
std::string ReplayFileName(std::time_t when, int n, std::int64_t score);

// Saves one game's recording into the folder with the settings file's safe save, then removes
// all but the last kReplaysKept games and the best-scoring one. Returns the path, or empty after
// a line on stderr.
std::string SaveReplay(const std::string& folder, const std::string& bytes, std::int64_t score,
                       std::time_t when);

} // namespace varo
