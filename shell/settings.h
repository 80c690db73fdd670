#pragma once

// VARO.INI as the game keeps it: where it lies, reading it at start-up and saving it.

#include "game/game.h"

#include <string>
#include <string_view>

namespace varo {

// Where VARO.INI is read at start-up and saved on the way out, and another copy of it whose high
// score counts too (empty when there is none).
struct SettingsFiles {
    std::string read, save, other;
};

// What the choice rests on; SettingsFilesFor gathers it from the system.
struct SettingsPlace {
    std::string exeDir;          // with its trailing separator
    bool installed = false;      // the install's marker lies beside the executable's folder
    bool exeDirWritable = false; // by this process
    std::string configDir;       // $XDG_CONFIG_HOME/varo or ~/.config/varo; empty when neither
    bool configFileExists = false;
    bool besideFileExists = false;
    bool configFileNewer = false; // changed after the file beside the executable
};

// A copy run from its build tree or unpacked into a folder of its own keeps VARO.INI beside the
// executable. An installed copy, whoever runs it, keeps it in the config folder. A copy whose
// folder cannot be written saves into the config folder and reads the file there, or until
// there is one, the file beside the executable. Where a copy that is not installed finds both
// files (its folder was read-only in one session and writable in another), it reads the newer
// one, and the other as well for its high score: the game keeps the higher of the two.
SettingsFiles ChooseSettingsFiles(const SettingsPlace& place);
SettingsFiles SettingsFilesFor(const std::string& exeDir);
// The config folder of the settings (%APPDATA%\varo on Windows); empty when the environment
// names no home.
std::string SettingsConfigDir();
// Where the install puts its marker, relative to the executable's folder; empty in a build that
// has no install rules.
std::string_view InstallMarker();

// Reads WEI, HISCORE and SE (keeping the defaults for what is missing or unreadable).
void LoadSettings(Game& g);
// Writes WEI, HISCORE and SE as one new file; a failure is reported on stderr only.
void SaveSettings(Game& g);
// Saves as the exit path would when the high score is above the one VARO.INI holds, so that a
// game that ends with a new one keeps it even if the process is killed before it exits.
void SaveNewHighScore(Game& g);
// The optional window scale ("SCALE"), which the game reads but never writes; 0 is automatic.
int LoadScaleSetting(const std::string& path);

constexpr const char* kSettingsSection = "V ARO";

} // namespace varo
