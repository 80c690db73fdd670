#include "app/playback.h"

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "replay/game_state.h"
#include "replay/player.h"
#include "replay/recording.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

namespace varo {

namespace {

namespace fs = std::filesystem;

const char* endingOf(ReplayEnd how) {
    switch (how) {
    case ReplayEnd::GameOver: return "game over";
    case ReplayEnd::Title: return "back to the title";
    case ReplayEnd::Exit: return "exit";
    case ReplayEnd::Bound: return "stopped at the bound";
    }
    return "ended";
}

#ifdef __EMSCRIPTEN__
constexpr const char* kClose = "Stop or Esc goes back to the game";
#else
constexpr const char* kClose = "Esc or closing the window quits";
#endif

// What the window says of a recording's end.
std::string viewerEnding(const ReplayRecord& end) {
    const std::string score = "with score " + std::to_string(end.score);
    switch (end.end) {
    case ReplayEnd::GameOver: return "Game over " + score + ".";
    case ReplayEnd::Title: return "Back to the title " + score + ".";
    case ReplayEnd::Exit: return "The game was closed " + score + ".";
    case ReplayEnd::Bound:
        return "The recording stops here, " + score +
               ": it holds the most a replay may, and the game went on unrecorded.";
    }
    return {};
}

// A replay is a file a player may have been handed by a stranger. What is not a regular file (a
// FIFO would hold the open for ever, a device never ends) is refused before it is opened, a file
// too large by its size before a byte is read, and the bytes are held once, in a block of their
// size. Opened by a UTF-8 name, which a plain string would take in the ANSI code page on Windows.
std::optional<std::string> readFile(const std::string& path, std::string& why) {
    const fs::path file(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        why = "it is not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        why = "it cannot be read";
        return std::nullopt;
    }
    if (size > kReplayMaxBytes) {
        why = "it is too large to be a replay (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    // Through stdio rather than a stream: the page links this reader too, and the iostreams
    // would cost it more than the rest of the playback together.
#ifdef _WIN32
    std::FILE* in = _wfopen(file.c_str(), L"rb");
#else
    std::FILE* in = std::fopen(file.c_str(), "rb");
#endif
    if (!in) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        why = "it cannot be read";
        return std::nullopt;
    }
    // One that shrank since is read as far as it goes now, and the reader says it is cut short.
    bytes.resize(got);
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

PlaybackReport play(Toolkit& screen, const std::string& path, bool check,
                    const std::function<void(const PlaybackReport&)>& ended) {
    std::string why;
    std::optional<std::string> bytes = readFile(path, why);
    if (bytes && (why = CheckReplayFile(*bytes)).empty()) {
        ReplayReader reader;
        reader.OpenView(*bytes);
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
                if (ended) ended({0, summary + endingOf(result.end.end), ""});
                tk.HoldLastPicture(
                    {"V ARO  replay ended", "REPLAY ENDED", viewerEnding(result.end), kClose});
                return {0, check ? summary + endingOf(result.end.end) + ", ok\n" : "", ""};
            case PlaybackEnded::Why::Stopped: return {0, "", ""};
            case PlaybackEnded::Why::Differs: {
                std::string err = "varo: replay " + path + ": " + result.message + "\n";
                if (!check) {
                    // Said at once, not when the viewer closes the window.
                    if (ended) ended({1, "", err});
                    std::fputs(err.c_str(), stderr);
                    err.clear();
                    tk.HoldLastPicture(
                        {"V ARO  replay stopped", "REPLAY STOPPED", result.message, kClose});
                }
                return {1, check ? summary + result.message + "\n" : "", err};
            }
            case PlaybackEnded::Why::Broken: why = result.message; break;
            }
        }
    }
    return {2, "", "varo: cannot play the replay " + path + ": " + why + "\n"};
}

} // namespace

PlaybackReport PlayReplay(Toolkit& screen, const std::string& path, bool check,
                          const std::function<void(const PlaybackReport&)>& ended) {
    try {
        return play(screen, path, check, ended);
    } catch (const std::bad_alloc&) {
        // The replay's own block is given back by now, so the line itself can still be made.
        return {2, "", "varo: cannot play the replay " + path + ": there is not enough memory\n"};
    }
}

int ReportPlayback(const PlaybackReport& report) {
    std::fputs(report.out.c_str(), stdout);
    std::fputs(report.err.c_str(), stderr);
    return report.status;
}

} // namespace varo
