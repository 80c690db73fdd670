#pragma once

// Where the recorded games are kept, how they are named, and how many.

#include "shell/file_ops.h"
#include "shell/settings.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

constexpr std::size_t kReplaysKept = 20; // the last games, besides the best one

// A copy that keeps VARO.INI beside itself keeps a "replays" folder there too; an installed copy,
// or one whose folder cannot be written, keeps them in the state folder ($XDG_STATE_HOME/varo,
// ~/.local/state/varo; %LOCALAPPDATA%\varo on Windows). Empty when there is nowhere: a relative
// HOME or XDG_STATE_HOME is no place.
std::string ChooseReplayFolder(const SettingsPlace& place, const std::string& stateDir);
std::string ReplayFolderFor(const std::string& exeDir);
std::string ReplayStateDir();

// Makes the folder and checks that it can be written; empty on success, otherwise why not (for
// an empty folder, why there is none). A link that another user may have planted is refused.
std::string PrepareReplayFolder(const std::string& folder);

// "YYYYMMDD-HHMMSS-NNNNNN-SCORE.varo-replay": the time in UTC, for the player to read, the
// folder's save counter (six digits or more), which orders the games, and the final score.
std::string ReplayFileName(std::time_t when, std::uint64_t counter, std::int64_t score);

// What a game's name says. The names of the games saved before there was a counter
// ("YYYYMMDD-HHMMSS-NN-SCORE.varo-replay", NN two digits) have counter 0.
struct ReplayName {
    std::uint64_t counter = 0;
    std::int64_t score = 0;
};
std::optional<ReplayName> ParseReplayName(std::string_view name);

// The games among `names`, the oldest first: by the save counter, and the games without one,
// older than any with one, by their names' time. No clock is trusted: a game just saved has the
// highest counter of the folder, whatever the time in the other names says.
std::vector<std::string> ReplaysOldestFirst(const std::vector<std::string>& names);
// The games to remove from a folder holding `names`: all but the last `kept`, the best-scoring
// (the oldest of equals) and `keep` (the game just saved).
std::vector<std::string> ReplaysToRotate(const std::vector<std::string>& names,
                                         std::string_view keep, std::size_t kept = kReplaysKept);

// Saves one game's recording into the folder under the next counter, never over another file,
// with what ReplaysToRotate names removed before (for one game less, so that a full disk or
// store takes the new one) and after; all of it under the folder's lock
// (".varo-replays.lock"), under which it first sweeps what killed saves left (a temporary file that
// holds a whole recording is kept as a game). Returns the path, or empty after a line on stderr.
std::string SaveReplay(const std::string& folder, const std::string& bytes, std::int64_t score,
                       std::time_t when, const FileOps& ops = SystemFileOps());

// Removes the oldest game in the folder, the best one last and only without `keepBest`: what
// gives way when a full store refuses a save. False when nothing was removed.
bool RemoveOldestReplay(const std::string& folder, bool keepBest);

} // namespace varo
