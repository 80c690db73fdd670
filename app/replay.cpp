/*
 * Ties the recorder to the game: StartRecorder attaches it once, then BeginRecording and
 * EndRecording enclose each game. Without an attached recorder both return at once, so callers
 * need not ask whether games are recorded.
 */
#include "app/replay.h"

#include "game/replay_state.h"
#include "shell/replay_files.h"

#include <cstdio>
#include <ctime>

namespace varo {

ReplayCheck CheckOf(const Game& g) { return {StateHash(g), g.GameMode == 1}; }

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

void StartRecorder(Game& g, ReplayRecorder& recorder, const std::string& folder) {
    if (std::string why = PrepareReplayFolder(folder); !why.empty()) {
        std::fprintf(stderr, "varo: games are not recorded: the replay folder %s: %s\n",
                     folder.c_str(), why.c_str());
        return;
    }
    g.recorder = &recorder;
    g.ReplayFolder = folder;
    recorder.OnEndProcess([&g] { EndRecording(g, ReplayEnd::Exit); });
}

void BeginRecording(Game& g, const PumpState& pump) {
    if (!g.recorder) return;
    ReplayHeader header;
    header.gameVersion = GameVersion();
    header.platform = PlatformName();
    header.state = StartState(g);
    // The timer's phase and whether the next pump waits, which the game's state leaves out.
    header.state.push_back(pump.TimerLast);
    // Must stay last, after the timer: PlayReplay finds both by their distance from the end.
    header.state.push_back(pump.FrameNotDue);
    g.recorder->Begin(header, [&g] { return CheckOf(g); });
}

void EndRecording(Game& g, ReplayEnd how) {
    // GameEnded can be reached both through WindowLoop and from Main, so a call with nothing being
    // recorded has to pass without saving.
    if (!g.recorder || !g.recorder->recording()) return;
    std::string bytes = g.recorder->End(how, g.Score);
    SaveReplay(g.ReplayFolder, bytes, g.Score, std::time(nullptr));
}

} // namespace varo
