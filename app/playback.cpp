#include "app/playback.h"

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "replay/game_state.h"
#include "replay/player.h"
#include "replay/recording.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace varo {

namespace {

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

PlaybackReport PlayReplay(Toolkit& screen, const std::string& path, bool check) {
    std::string why;
    std::optional<std::string> bytes = readFile(path, why);
    if (bytes && (why = CheckReplayFile(*bytes)).empty()) {
        ReplayReader reader;
        reader.Open(*bytes);
        PlaybackToolkit tk(screen, reader, {!check}, viewerMenu());
        auto g = std::make_unique<Game>(tk);
        WindowLoop loop(*g);
        PrepareGame(*g);
        why = RestoreStartState(*g, loop.pump, reader.header().state);
        if (why.empty()) {
            const ReplayHeader& h = reader.header();
            std::string other;
            if (h.gameVersion != GameVersion())
                other =
                    "VARO " + h.gameVersion + " on " + h.platform + ", not VARO " + GameVersion();
            g->GameMode = 1;
            tk.Start([&g] { return CheckOf(*g); }, other);
            PlaybackEnded result;
            try {
                PlayGame(*g);
                loop.GameEnded();
                tk.Finish();
            } catch (const PlaybackEnded& e) {
                result = e;
            }
            if (result.why == PlaybackEnded::Why::End) {
                if (result.end.present != tk.presents())
                    result = {PlaybackEnded::Why::Differs,
                              "frame " + std::to_string(tk.presents()) +
                                  " differs from the recording: the recording ends at frame " +
                                  std::to_string(result.end.present),
                              {}};
                else if (result.end.score != g->Score)
                    result = {PlaybackEnded::Why::Differs,
                              "frame " + std::to_string(tk.presents()) +
                                  " differs from the recording: the game ends with score " +
                                  std::to_string(g->Score) + ", the recording with " +
                                  std::to_string(result.end.score),
                              {}};
                if (!other.empty() && result.why == PlaybackEnded::Why::Differs)
                    result.message += " (the replay was made by " + other + ")";
            }
            const std::string summary = "frames " + std::to_string(tk.presents()) + ", score " +
                                        std::to_string(g->Score) + ", ";
            switch (result.why) {
            case PlaybackEnded::Why::End:
                tk.HoldLastPicture();
                return {0, check ? summary + endingOf(result.end.end) + ", ok\n" : "", ""};
            case PlaybackEnded::Why::Stopped: return {0, "", ""};
            case PlaybackEnded::Why::Differs:
                return {1, check ? summary + result.message + "\n" : "",
                        "varo: replay " + path + ": " + result.message + "\n"};
            case PlaybackEnded::Why::Broken: why = result.message; break;
            }
        }
    }
    return {2, "", "varo: cannot play the replay " + path + ": " + why + "\n"};
}

int ReportPlayback(const PlaybackReport& report) {
    std::fputs(report.out.c_str(), stdout);
    std::fputs(report.err.c_str(), stderr);
    return report.status;
}

} // namespace varo
