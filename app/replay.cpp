#include "app/replay.h"

#include "app/game_end.h"
#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "game/replay_state.h"
#include "gfx/playback_toolkit.h"
#include "shell/replay_files.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

namespace varo {

namespace {

ReplayCheck checkOf(const Game& g) { return {StateHash(g), g.GameMode == 1}; }

const char* endingOf(ReplayEnd how) {
    switch (how) {
    case ReplayEnd::GameOver: return "game over";
    case ReplayEnd::Title: return "back to the title";
    case ReplayEnd::Exit: return "exit";
    }
    return "ended";
}

std::optional<std::string> readFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kReplayMaxBytes) {
            why = "it is too large to be a replay";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        why = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// The viewer's menu: the game's own, where the no-wait item fast-forwards and the sound item
// mutes; starting a game and the joystick mean nothing in a playback.
MenuBar viewerMenu() {
    MenuBar bar = Form1().menu;
    for (MenuId id : {MenuId::mnuNew, MenuId::mnuUseJoy})
        if (MenuItem* item = FindMenuItem(bar, id)) item->enabled = false;
    if (MenuItem* se = FindMenuItem(bar, MenuId::mnuOpSe)) se->checked = true;
    return bar;
}

} // namespace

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
    header.state.push_back(pump.FrameNotDue);
    g.recorder->Begin(header, [&g] { return checkOf(g); });
}

void EndRecording(Game& g, ReplayEnd how) {
    if (!g.recorder || !g.recorder->recording()) return;
    std::string bytes = g.recorder->End(how, g.Score);
    SaveReplay(g.ReplayFolder, bytes, g.Score, std::time(nullptr));
}

int PlayReplay(Toolkit& screen, const std::string& path, bool check) {
    std::string why;
    std::optional<std::string> bytes = readFile(path, why);
    if (bytes && (why = CheckReplayFile(*bytes)).empty()) {
        ReplayReader reader;
        reader.Open(*bytes);
        PlaybackToolkit tk(screen, reader, {!check}, viewerMenu());
        auto g = std::make_unique<Game>(tk);
        WindowLoop loop(*g);
        PrepareGame(*g);
        std::span<const std::int64_t> state = reader.header().state;
        if (state.size() < 2)
            why = "its start state is too short";
        else if (state[state.size() - 2] < 0 || state[state.size() - 2] > UINT32_MAX ||
                 state.back() < 0 || state.back() > 1)
            why = "its start state holds a timer out of range";
        else
            why = RestoreStartState(*g, state.first(state.size() - 2));
        loop.pump.TimerLast =
            static_cast<std::uint32_t>(state.size() >= 2 ? state[state.size() - 2] : 0);
        loop.pump.FrameNotDue = state.size() >= 2 && state.back() != 0;
        if (why.empty()) {
            const ReplayHeader& h = reader.header();
            std::string other;
            if (h.gameVersion != GameVersion())
                other =
                    "VARO " + h.gameVersion + " on " + h.platform + ", not VARO " + GameVersion();
            g->GameMode = 1;
            tk.Start([&g] { return checkOf(*g); }, other);
            PlaybackEnded result;
            try {
                PlayGame(*g);
                GameEnded(*g);
                tk.Finish();
            } catch (const PlaybackEnded& e) {
                result = e;
            }
            if (result.why == PlaybackEnded::Why::End) {
                if (result.end.present != tk.presents())
                    result = {PlaybackEnded::Why::Differs,
                              "the recording ends at frame " + std::to_string(result.end.present) +
                                  " but the game at frame " + std::to_string(tk.presents()),
                              {}};
                else if (result.end.score != g->Score)
                    result = {PlaybackEnded::Why::Differs,
                              "the game ends with score " + std::to_string(g->Score) +
                                  ", the recording with " + std::to_string(result.end.score),
                              {}};
                if (!other.empty() && result.why == PlaybackEnded::Why::Differs)
                    result.message += " (the replay was made by " + other + ")";
            }
            const std::string score = std::to_string(g->Score);
            const std::string frames = std::to_string(tk.presents());
            switch (result.why) {
            case PlaybackEnded::Why::End:
                if (check)
                    std::printf("frames %s, score %s, %s, ok\n", frames.c_str(), score.c_str(),
                                endingOf(result.end.end));
                tk.HoldLastPicture();
                return 0;
            case PlaybackEnded::Why::Stopped: return 0;
            case PlaybackEnded::Why::Differs:
                if (check)
                    std::printf("frames %s, score %s, %s\n", frames.c_str(), score.c_str(),
                                result.message.c_str());
                std::fprintf(stderr, "varo: replay %s: %s\n", path.c_str(), result.message.c_str());
                return 1;
            case PlaybackEnded::Why::Broken: why = result.message; break;
            }
        }
    }
    std::fprintf(stderr, "varo: cannot play the replay %s: %s\n", path.c_str(), why.c_str());
    return 2;
}

} // namespace varo
