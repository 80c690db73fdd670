#include "shell/settings.h"

#include "game/score_text.h"
#include "shell/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace varo {
namespace {

namespace fs = std::filesystem;

// The game keeps paths as UTF-8. A path made from a plain string, or read back as one, would be
// taken in the ANSI code page on Windows, where a user or folder name outside it (Jürgen,
// 山田) is lost; through char8_t it is the same on every system.
fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

const std::string& readPathOf(const Game& g) {
    return g.SettingsReadPath.empty() ? g.SettingsPath : g.SettingsReadPath;
}

// A save that another copy's lock kept out of VARO.INI came after the one on file: its wait and
// sound option win, and the higher of the two high scores.
void foldClaim(std::string& bytes, std::string_view claim) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const char* key : {"WEI", "SE"})
        if (auto v = FindProfileValue(claim, kSettingsSection, key)) values.emplace_back(key, *v);
    if (FindProfileValue(claim, kSettingsSection, "HISCORE")) {
        const auto claimed =
            static_cast<std::int32_t>(ProfileInt(claim, kSettingsSection, "HISCORE", 0));
        const auto onFile =
            static_cast<std::int32_t>(ProfileInt(bytes, kSettingsSection, "HISCORE", claimed));
        values.emplace_back("HISCORE", std::to_string(std::max(onFile, claimed)));
    }
    if (!values.empty()) SetProfileValues(bytes, kSettingsSection, values);
}

} // namespace

std::string_view InstallMarker() {
#ifdef VARO_INSTALL_MARKER
    return VARO_INSTALL_MARKER;
#else
    return {};
#endif
}

std::string SettingsConfigDir() {
#ifdef _WIN32
    // The roaming application data folder, %APPDATA%\varo.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || *appData == L'\0') return {};
    return utf8Of((fs::path(appData) / "varo").lexically_normal());
#else
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = pathOf(xdg);
    // A relative path in either is no place at all, as the XDG rules say, rather than one in
    // whatever folder the game was started from.
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = pathOf(home) / ".config";
    else
        return {};
    return utf8Of((base / "varo").lexically_normal());
#endif
}

SettingsFiles ChooseSettingsFiles(const SettingsPlace& place) {
    const std::string beside = place.exeDir + "VARO.INI";
    if (place.configDir.empty()) return {beside, beside, {}};
    const std::string config = utf8Of(pathOf(place.configDir) / "VARO.INI");
    if (place.installed) return {config, config, {}};
    const std::string& save = place.exeDirWritable ? beside : config;
    // A score is what a player cannot set again: neither file's may hide the other's. The time
    // of change (which copying a folder or a restored backup can mislead) only picks the file
    // whose wait and sound option, a click to set again, the game starts with.
    if (place.besideFileExists && place.configFileExists)
        return place.configFileNewer ? SettingsFiles{config, save, beside}
                                     : SettingsFiles{beside, save, config};
    if (place.exeDirWritable) return {beside, beside, {}};
    return {place.configFileExists ? config : beside, config, {}};
}

SettingsFiles SettingsFilesFor(const std::string& exeDir) {
    SettingsPlace place;
    place.exeDir = exeDir;
    std::error_code ec;
    place.installed = !InstallMarker().empty() &&
                      fs::is_regular_file(pathOf(exeDir + std::string(InstallMarker())), ec);
    place.exeDirWritable = SystemFileOps().folderWritable(exeDir);
    place.configDir = SettingsConfigDir();
    const fs::path beside = pathOf(exeDir + "VARO.INI");
    place.besideFileExists = fs::exists(beside, ec);
    if (!place.configDir.empty()) {
        const fs::path config = pathOf(place.configDir) / "VARO.INI";
        place.configFileExists = fs::exists(config, ec);
        if (place.configFileExists && place.besideFileExists) {
            std::error_code e1, e2;
            auto configTime = fs::last_write_time(config, e1);
            auto besideTime = fs::last_write_time(beside, e2);
            place.configFileNewer = !e1 && !e2 && configTime > besideTime;
        }
    }
    return ChooseSettingsFiles(place);
}

void LoadSettings(Game& g) {
    // Saves that another copy's lock held back count as saved.
    const std::string bytes = readPathOf(g) == g.SettingsPath
                                  ? ReadProfileWithClaims(g.SettingsPath, foldClaim).value_or("")
                                  : ReadProfileFile(readPathOf(g)).value_or("");
    // A wait outside the 16-bit range of the variable keeps the default.
    auto wei = static_cast<std::int32_t>(ProfileInt(bytes, kSettingsSection, "WEI", 30));
    g.WaitMs = static_cast<std::int16_t>(wei >= -32768 && wei <= 32767 ? wei : 30);
    g.EnemyFireOdds = 50;
    g.HiScore = static_cast<std::int32_t>(ProfileInt(bytes, kSettingsSection, "HISCORE", 1000));
    if (!g.SettingsOtherPath.empty() && g.SettingsOtherPath != readPathOf(g)) {
        const std::string other = ReadProfileFile(g.SettingsOtherPath).value_or("");
        g.HiScore = std::max(
            g.HiScore, static_cast<std::int32_t>(ProfileInt(other, kSettingsSection, "HISCORE",
                                                            static_cast<int>(g.HiScore))));
    }
    g.SavedHiScore = g.HiScore;
    SetLabelCaption(g.form.LabelHISCORE, ScoreText(g.HiScore));
    std::string se = ProfileString(bytes, kSettingsSection, "SE", "True", 256);
    SetMenuChecked(g.form, MenuId::mnuOpSe, ParseBooleanText(se).value_or(true));
}

void SaveSettings(Game& g) {
    const std::string& path = g.SettingsPath;
    // A game played back from a replay has no settings file: its high score is no high score.
    if (path.empty()) return;
    // Only the config folder is ever made: a game folder that was moved away stays gone.
    const std::string configDir = SettingsConfigDir();
    if (!configDir.empty() && pathOf(path).parent_path().lexically_normal() == pathOf(configDir)) {
        std::error_code ec;
        fs::create_directories(pathOf(configDir), ec);
        if (ec) {
            std::fprintf(stderr, "varo: could not save the settings to %s: cannot make %s: %s\n",
                         path.c_str(), configDir.c_str(), ec.message().c_str());
            return;
        }
    }
    // A first save into the config folder carries over what the file beside the game held.
    std::string seed;
    if (readPathOf(g) != path) seed = ReadProfileFile(readPathOf(g)).value_or("");
    const std::string sound = MenuChecked(g.form, MenuId::mnuOpSe) ? "True" : "False";
    auto edit = [&](std::string& bytes) {
        // Another copy of the game may have saved a higher score since this one started.
        auto onFile =
            static_cast<std::int32_t>(ProfileInt(bytes, kSettingsSection, "HISCORE", g.HiScore));
        const std::pair<std::string, std::string> values[] = {
            {"WEI", std::to_string(g.WaitMs)},
            {"HISCORE", std::to_string(std::max(onFile, g.HiScore))},
            {"SE", sound},
        };
        return SetProfileValues(bytes, kSettingsSection, values);
    };
    std::string unlocked;
    std::string error = SaveProfile(path, edit, seed, SystemFileOps(), &unlocked, foldClaim);
    if (!error.empty()) {
        std::fprintf(stderr, "varo: could not save the settings to %s: %s\n", path.c_str(),
                     error.c_str());
        return;
    }
    g.SavedHiScore = std::max(g.SavedHiScore, g.HiScore);
    if (!unlocked.empty())
        std::fprintf(stderr, "varo: saved the settings to %s without the lock: %s\n", path.c_str(),
                     unlocked.c_str());
}

void SaveNewHighScore(Game& g) {
    if (g.HiScore > g.SavedHiScore) SaveSettings(g);
}

int LoadScaleSetting(const std::string& path) {
    auto scale =
        static_cast<std::int32_t>(GetPrivateProfileIntA(kSettingsSection, "SCALE", 0, path));
    return scale >= 0 && scale <= 16 ? scale : 0;
}

} // namespace varo
