#include "shell/settings.h"

#include "game/score_text.h"
#include "shell/commands.h"
#include "shell/profile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace varo {

std::string SettingsPathFor(const std::string& exeDir) {
    if (access(exeDir.c_str(), W_OK) == 0) return exeDir + "VARO.INI";
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return exeDir + "VARO.INI";
    return (base / "varo" / "VARO.INI").string();
}

void LoadSettings(Game& g) {
    const std::string& path = g.SettingsPath;
    // A wait outside the 16-bit range of the variable keeps the default.
    auto wei = static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, "WEI", 30, path));
    g.WaitMs = static_cast<std::int16_t>(wei >= -32768 && wei <= 32767 ? wei : 30);
    g.EnemyFireOdds = 50;
    g.HiScore =
        static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, "HISCORE", 1000, path));
    SetLabelCaption(g.form.LabelHISCORE, ScoreText(g.HiScore));
    std::string se = GetPrivateProfileStringA(kSettingsSection, "SE", "True", 256, path);
    SetMenuChecked(g.form, MenuId::mnuOpSe, ParseBooleanText(se).value_or(true));
}

void SaveSettings(Game& g) {
    const std::pair<std::string, std::string> values[] = {
        {"WEI", std::to_string(g.WaitMs)},
        {"HISCORE", std::to_string(g.HiScore)},
        {"SE", MenuChecked(g.form, MenuId::mnuOpSe) ? "True" : "False"},
    };
    // The config folder of an installed copy is made on the first save, not at every start.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(g.SettingsPath).parent_path(), ec);
    std::string error = WriteProfileValues(kSettingsSection, values, g.SettingsPath);
    if (!error.empty())
        std::fprintf(stderr, "varo: could not save the settings to %s: %s\n",
                     g.SettingsPath.c_str(), error.c_str());
}

int LoadScaleSetting(const std::string& path) {
    auto scale =
        static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, "SCALE", 0, path));
    return scale >= 0 && scale <= 16 ? scale : 0;
}

} // namespace varo
