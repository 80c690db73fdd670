#pragma once

#include "game/game.h"

#include <string>

namespace varo {

// Where VARO.INI lives: beside the executable, or under $XDG_CONFIG_HOME/varo/ (by default
// ~/.config/varo/) when the executable's folder cannot be written, as for an installed copy.
std::string SettingsPathFor(const std::string& executableDir);

// Reads WEI, HISCORE and SE (keeping the defaults for what is missing or unreadable).
void LoadSettings(Game& g);
// Writes WEI, HISCORE and SE as one new file; a failure is reported on stderr only.
void SaveSettings(Game& g);
// The optional window scale ("SCALE"), which the game reads but never writes; 0 is automatic.
int LoadScaleSetting(const std::string& path);

constexpr const char* kSettingsSection = "V ARO";

} // namespace varo
