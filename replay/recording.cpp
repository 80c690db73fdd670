/*
 * Joins a game to the recorder and the replay folder. Begin puts the game's start state into the
 * header and opens the record; End closes it, saves it and hands it to the callback. If the folder
 * cannot be prepared, on_ stays false and both do nothing.
 */
#include "replay/recording.h"

#include "replay/folder.h"
#include "replay/game_state.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace varo {

// Only mode 1 counts as play, which decides whether a checkpoint hashes the picture.
ReplayCheck CheckOf(const Game& g) { return {StateHash(g), g.GameMode == 1, g.Score}; }

std::string GameVersion() {
#ifdef VARO_VERSION
    return VARO_VERSION;
#else
    return "unknown";
#endif
}

std::string PlatformName() {
#if defined(__EMSCRIPTEN__)
    return "web";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

Recording::Recording(Game& g, ReplayRecorder& recorder, std::string folder, Kept kept)
    : g_(g), recorder_(recorder), folder_(std::move(folder)), kept_(std::move(kept)) {
    if (std::string why = PrepareReplayFolder(folder_); !why.empty()) {
        if (folder_.empty())
            std::fprintf(stderr, "varo: games are not recorded: %s\n", why.c_str());
        else
            std::fprintf(stderr, "varo: games are not recorded: the replay folder %s: %s\n",
                         folder_.c_str(), why.c_str());
        return;
    }
    on_ = true;
    // The hook holds this object's address, so the destructor has to take it out again.
    recorder_.OnEndProcess([this] { End(ReplayEnd::Exit); });
}

Recording::~Recording() {
    if (on_) recorder_.OnEndProcess({});
}

// Must come before the game's first reading, or the start state would not match the records after
// it.
void Recording::Begin(const PumpState& pump) {
    if (!on_) return;
    ReplayHeader header;
    header.gameVersion = GameVersion();
    header.platform = PlatformName();
    header.state = StartState(g_, pump);
    recorder_.Begin(header, [this] { return CheckOf(g_); });
}

// A second call does nothing, so the exit hook is harmless after a game that has already ended.
void Recording::End(ReplayEnd how) {
    if (!on_ || !recorder_.recording()) return;
    std::string bytes = recorder_.End(how, g_.Score);
    const std::time_t when = std::time(nullptr);
    // Named by the score it shows at its end, which a record stopped at the bound holds.
    const std::int64_t score = recorder_.endScore();
    const std::string path = SaveReplay(folder_, bytes, score, when);
    // An empty path means that the file was not saved; the name is then built from the same time
    // and score.
    if (kept_)
        kept_(path.empty() ? ReplayFileName(when, 0, score)
                           : std::filesystem::path(path).filename().string(),
              bytes);
}

} // namespace varo
