#include "replay/folder.h"

#include "replay/format.h"
#include "shell/profile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace varo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".varo-replay";
// The lock that every save into the folder takes, ".varo-replays.lock".
constexpr std::string_view kLockName = "varo-replays";
// A counter this long is no counter of ours; it could not be counted on from there.
constexpr std::size_t kMaxCounterDigits = 15;

// Paths are UTF-8 inside the game; through char8_t they stay so on Windows too, where a plain
// string would go through the ANSI code page and lose any name outside it.
fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string pathIn(const std::string& folder, std::string_view name) {
    return utf8Of(pathOf(folder) / pathOf(std::string(name)));
}

bool digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `entry` is what a killed save leaves beside a game's name: its temporary file,
// ".NAME.varo-replay.tmp-PID-N", or (the saves before the folder had a lock of its own) its lock,
// ".NAME.varo-replay.lock".
bool isOrphan(std::string_view entry) {
    if (!entry.starts_with('.') || entry.size() < 2) return false;
    std::size_t at = entry.find(kSuffix, 1);
    if (at == std::string_view::npos || at == 1) return false;
    std::string_view rest = entry.substr(at + kSuffix.size());
    if (rest == ".lock") return true;
    if (!rest.starts_with(".tmp-")) return false;
    rest.remove_prefix(5);
    std::size_t dash = rest.find('-');
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) &&
           digits(rest.substr(dash + 1));
}

// The final score of a whole, sound recording; nothing for anything else.
std::optional<std::int64_t> finalScore(const std::string& bytes) {
    if (!CheckReplayFile(bytes).empty()) return std::nullopt;
    ReplayReader reader;
    if (!reader.OpenView(bytes)) return std::nullopt;
    std::optional<std::int64_t> score;
    while (auto r = reader.Next())
        if (r->kind == ReplayRecord::Kind::End) score = r->score;
    return reader.ended() ? score : std::nullopt;
}

std::uint64_t nextCounter(const std::vector<std::string>& names) {
    // A name planted with a counter near the end of the range would leave the games after it
    // none to count with; no folder ever saves that many.
    constexpr std::uint64_t kMaxCounted = 100'000'000'000'000;
    std::uint64_t last = 0;
    for (const std::string& name : names)
        if (auto n = ParseReplayName(name); n && n->counter < kMaxCounted)
            last = std::max(last, n->counter);
    return last + 1;
}

// Writes the recording into a temporary file and puts it under the first free name from the
// counter on; never over another file. Returns the name, or empty with `error` set.
std::string place(const FileOps& ops, const std::string& folder, const std::string& bytes,
                  std::int64_t score, std::time_t when, std::uint64_t counter, std::string& error) {
    const std::string first = ReplayFileName(when, counter, score);
    // A temporary file that a save holding the lock swept while this one went without it is
    // written again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string temp;
        FileHandle handle = -1;
        std::error_code err = std::make_error_code(std::errc::file_exists);
        for (unsigned n = 0; n < 100 && err == std::errc::file_exists; ++n) {
            temp = pathIn(folder, "." + first + ".tmp-" + std::to_string(ops.pid) + "-" +
                                      std::to_string(n));
            err = ops.create(temp, nullptr, handle);
        }
        if (err) {
            error = err.message();
            return {};
        }
        if ((err = ops.write(handle, bytes)) || (err = ops.sync(handle))) {
            ops.close(handle);
            ops.remove(temp);
            error = err.message();
            return {};
        }
        if ((err = ops.close(handle))) {
            ops.remove(temp);
            error = err.message();
            return {};
        }
        for (std::uint64_t c = counter; c < counter + 1000; ++c) {
            std::string name = ReplayFileName(when, c, score);
            err = ops.place(temp, pathIn(folder, name));
            if (!err) {
                ops.syncFolder(folder);
                return name;
            }
            if (err != std::errc::file_exists) break;
        }
        ops.remove(temp);
        if (err != std::errc::no_such_file_or_directory) {
            error = err.message();
            return {};
        }
    }
    error = std::make_error_code(std::errc::no_such_file_or_directory).message();
    return {};
}

// Under the lock no other save has a temporary file, so whatever is there was left by a save
// that was killed. One that holds a whole recording is kept as a game (counted before the one
// being saved), the rest removed. Returns the counter for the game being saved.
std::uint64_t sweep(const FileOps& ops, const std::string& folder,
                    const std::vector<std::string>& names, std::uint64_t counter,
                    std::time_t when) {
    for (const std::string& entry : names) {
        if (!isOrphan(entry)) continue;
        const std::string path = pathIn(folder, entry);
        std::string bytes;
        std::optional<std::int64_t> score;
        if (!entry.ends_with(".lock") && !ops.read(path, bytes)) score = finalScore(bytes);
        if (score) {
            for (std::uint64_t c = counter; c < counter + 1000; ++c) {
                std::error_code err =
                    ops.place(path, pathIn(folder, ReplayFileName(when, c, *score)));
                if (err == std::errc::file_exists) continue;
                if (!err) counter = c + 1;
                break;
            }
        }
        ops.remove(path);
    }
    return counter;
}

} // namespace

std::optional<ReplayName> ParseReplayName(std::string_view name) {
    if (!name.ends_with(kSuffix)) return std::nullopt;
    name.remove_suffix(kSuffix.size());
    // YYYYMMDD-HHMMSS-COUNTER-SCORE, the counter of two digits in the older names.
    if (name.size() < 19 || name[8] != '-' || name[15] != '-' || !digits(name.substr(0, 8)) ||
        !digits(name.substr(9, 6)))
        return std::nullopt;
    std::string_view rest = name.substr(16);
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view counter = rest.substr(0, dash), score = rest.substr(dash + 1);
    if (!digits(counter) || (counter.size() != 2 && counter.size() < 6) ||
        counter.size() > kMaxCounterDigits)
        return std::nullopt;
    ReplayName out;
    if (counter.size() != 2)
        std::from_chars(counter.data(), counter.data() + counter.size(), out.counter);
    auto [end, err] = std::from_chars(score.data(), score.data() + score.size(), out.score);
    if (score.empty() || err != std::errc() || end != score.data() + score.size())
        return std::nullopt;
    return out;
}

std::vector<std::string> ReplaysOldestFirst(const std::vector<std::string>& names) {
    std::vector<std::pair<std::uint64_t, std::string>> games;
    for (const std::string& name : names)
        if (auto n = ParseReplayName(name)) games.emplace_back(n->counter, name);
    std::sort(games.begin(), games.end());
    std::vector<std::string> out;
    for (auto& g : games) out.push_back(std::move(g.second));
    return out;
}

std::vector<std::string> ReplaysToRotate(const std::vector<std::string>& names,
                                         std::string_view keep, std::size_t kept) {
    const std::vector<std::string> games = ReplaysOldestFirst(names);
    std::size_t best = 0;
    for (std::size_t i = 1; i < games.size(); ++i)
        if (ParseReplayName(games[i])->score > ParseReplayName(games[best])->score) best = i;
    std::vector<std::string> out;
    for (std::size_t i = 0; i + kept < games.size(); ++i)
        if (i != best && games[i] != keep) out.push_back(games[i]);
    return out;
}

std::string ReplayStateDir() {
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    return utf8Of((fs::path(local) / "varo").lexically_normal());
#else
    // A relative path in either is no place at all, as the XDG rules say, rather than one in
    // whatever folder the game was started from.
    fs::path base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = pathOf(xdg);
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = pathOf(home) / ".local" / "state";
    else
        return {};
    return utf8Of((base / "varo").lexically_normal());
#endif
}

std::string ChooseReplayFolder(const SettingsPlace& place, const std::string& stateDir) {
    if (!place.installed && place.exeDirWritable) return place.exeDir + "replays";
    if (stateDir.empty()) return {};
    return utf8Of(pathOf(stateDir) / "replays");
}

std::string ReplayFolderFor(const std::string& exeDir) {
    SettingsPlace place;
    place.exeDir = exeDir;
    std::error_code ec;
    place.installed = !InstallMarker().empty() &&
                      fs::is_regular_file(pathOf(exeDir + std::string(InstallMarker())), ec);
    place.exeDirWritable = SystemFileOps().folderWritable(exeDir);
    return ChooseReplayFolder(place, ReplayStateDir());
}

std::string PrepareReplayFolder(const std::string& folder) {
    if (folder.empty())
#ifdef _WIN32
        return "there is no folder to keep them in (LOCALAPPDATA names none)";
#else
        return "there is no folder to keep them in (neither HOME nor XDG_STATE_HOME names an "
               "absolute path)";
#endif
    // The same rule as for VARO.INI: a link that another user may have planted in a shared game
    // folder would turn the rotation against a folder of their choosing.
    std::string target;
    if (std::error_code err = SystemFileOps().resolve(folder, target)) return err.message();
    std::error_code ec;
    fs::create_directories(pathOf(target), ec);
    if (ec) return ec.message();
    if (!fs::is_directory(pathOf(target), ec)) return "it is not a folder";
    if (!SystemFileOps().folderWritable(target)) return "it cannot be written";
    return {};
}

std::string ReplayFileName(std::time_t when, std::uint64_t counter, std::int64_t score) {
    std::tm t{};
#ifdef _WIN32
    gmtime_s(&t, &when);
#else
    gmtime_r(&when, &t);
#endif
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%06llu", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<unsigned long long>(counter));
    return std::string(stamp) + "-" + std::to_string(score) + std::string(kSuffix);
}

std::string SaveReplay(const std::string& folder, const std::string& bytes, std::int64_t score,
                       std::time_t when, const FileOps& ops) {
    std::string error, name, target;
    try {
        if (std::error_code err = ops.resolve(folder, target)) {
            error = err.message();
        } else {
            // Under the folder's lock, so that the sweep meets no live save's temporary file and
            // two rotations never pass each other; without it (another copy stuck in its save
            // for longer than ops.lockWait) the game is still kept, by a name that no other copy
            // can take, and nothing is swept.
            WithSaveLock(target, kLockName, ops, [&](bool held) {
                const std::vector<std::string> names = ops.list(target);
                std::uint64_t counter = nextCounter(names);
                if (held) counter = sweep(ops, target, names, counter, when);
                for (const std::string& old :
                     ReplaysToRotate(ops.list(target), {}, kReplaysKept - 1))
                    ops.remove(pathIn(target, old));
                name = place(ops, target, bytes, score, when, counter, error);
                if (name.empty()) return;
                for (const std::string& old : ReplaysToRotate(ops.list(target), name))
                    ops.remove(pathIn(target, old));
            });
        }
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
    }
    if (!error.empty()) {
        std::fprintf(stderr, "varo: could not save the replay to %s: %s\n", folder.c_str(),
                     error.c_str());
        return {};
    }
    return pathIn(folder, name);
}

bool RemoveOldestReplay(const std::string& folder, bool keepBest) {
    const FileOps ops = SystemFileOps();
    const std::vector<std::string> names = ops.list(folder);
    // All but the best, the oldest first; then the best.
    std::vector<std::string> games = ReplaysToRotate(names, {}, 0);
    if (games.empty() && !keepBest) games = ReplaysOldestFirst(names);
    return !games.empty() && !ops.remove(pathIn(folder, games.front()));
}

} // namespace varo
