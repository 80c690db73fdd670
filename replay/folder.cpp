#include "replay/folder.h"

#include "shell/profile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace varo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".varo-replay";

// The score in a name that ReplayFileName made ("20261221-153012-00-1885.varo-replay").
std::optional<std::int64_t> scoreOf(std::string_view name) {
    if (!name.ends_with(kSuffix) || name.size() < 19 + kSuffix.size()) return std::nullopt;
    for (std::size_t i : {8u, 15u, 18u})
        if (name[i] != '-') return std::nullopt;
    std::string_view score = name.substr(19, name.size() - 19 - kSuffix.size());
    std::int64_t v = 0;
    auto [end, err] = std::from_chars(score.data(), score.data() + score.size(), v);
    if (err != std::errc() || end != score.data() + score.size() || score.empty())
        return std::nullopt;
    return v;
}

std::string pathIn(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

} // namespace

std::string ReplayStateDir() {
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    std::u8string dir = (fs::path(local) / "varo").lexically_normal().u8string();
    return std::string(dir.begin(), dir.end());
#endif
    fs::path base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        return {};
    return (base / "varo").lexically_normal().string();
}

std::string ChooseReplayFolder(const SettingsPlace& place, const std::string& stateDir) {
    if (!place.installed && place.exeDirWritable) return place.exeDir + "replays";
    if (stateDir.empty()) return {};
    return (fs::path(stateDir) / "replays").string();
}

std::string ReplayFolderFor(const std::string& exeDir) {
    SettingsPlace place;
    place.exeDir = exeDir;
    std::error_code ec;
    place.installed =
        !InstallMarker().empty() && fs::is_regular_file(exeDir + std::string(InstallMarker()), ec);
    place.exeDirWritable = SystemFileOps().folderWritable(exeDir);
    return ChooseReplayFolder(place, ReplayStateDir());
}

std::string PrepareReplayFolder(const std::string& folder) {
    if (folder.empty()) return "the environment names no home folder";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(folder, ec)) return "it is not a folder";
    if (!SystemFileOps().folderWritable(folder)) return "it cannot be written";
    return {};
}

std::string ReplayFileName(std::time_t when, int n, std::int64_t score) {
    std::tm t{};
#ifdef _WIN32
    gmtime_s(&t, &when);
#else
    gmtime_r(&when, &t);
#endif
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, (n % 100 + 100) % 100);
    return std::string(stamp) + "-" + std::to_string(score) + std::string(kSuffix);
}

std::string SaveReplay(const std::string& folder, const std::string& bytes, std::int64_t score,
                       std::time_t when) {
    // Through the settings file's operations, so that the page keeps its games in its own store
    // as a disk keeps them in the folder.
    const FileOps ops = SystemFileOps();
    const std::vector<std::string> before = ops.list(folder);
    std::string path;
    for (int n = 0; n < 100; ++n) {
        std::string name = ReplayFileName(when, n, score);
        path = pathIn(folder, name);
        if (std::find(before.begin(), before.end(), name) == before.end()) break;
    }
    std::string error = SaveProfile(
        path,
        [&](std::string& file) {
            file = bytes;
            return std::string();
        },
        {}, ops);
    // The save's lock guards a file that other copies save too; no other copy ever writes this
    // one, so its lock need not stay beside it.
    std::string lock = ".";
    lock.append(fs::path(path).filename().string()).append(".lock");
    ops.remove(pathIn(folder, lock));
    if (!error.empty()) {
        std::fprintf(stderr, "varo: could not save the replay to %s: %s\n", path.c_str(),
                     error.c_str());
        return {};
    }

    // The names sort by time; the best is the highest score, the earliest of equals.
    std::vector<std::string> games;
    for (const std::string& name : ops.list(folder))
        if (scoreOf(name)) games.push_back(name);
    std::sort(games.begin(), games.end());
    std::size_t best = 0;
    for (std::size_t i = 1; i < games.size(); ++i)
        if (*scoreOf(games[i]) > *scoreOf(games[best])) best = i;
    for (std::size_t i = 0; i + kReplaysKept < games.size(); ++i)
        if (i != best) ops.remove(pathIn(folder, games[i]));
    return path;
}

} // namespace varo
