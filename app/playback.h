#pragma once

// Playing a recorded game back, apart from the recording that every game makes: the command
// line's, and the replays a player opens in the browser's page.

#include "gfx/toolkit.h"

#include <functional>
#include <string>

namespace varo {

// How a playback went: the exit status (0 when every checkpoint matched or the viewer stopped
// it, 1 at a difference, 2 when the file cannot be played), what --check prints, and the line
// for stderr.
struct PlaybackReport {
    int status = 0;
    std::string out, err;
};

// What `varo --replay FILE` does: plays the recorded game back on `screen`, in a window paced
// as it was played, or with `check` as fast as it can with nothing shown. When the recording has
// played to its end or stopped at a difference, `ended` is told so before the last picture is
// held (which lasts until the viewer closes it): status 0 with what --check says of it in `out`
// ("frames 10386, score 7495, game over"), or status 1 with the line for stderr in `err`.
PlaybackReport PlayReplay(Toolkit& screen, const std::string& path, bool check,
                          const std::function<void(const PlaybackReport&)>& ended = {});
// Prints the report; its exit status.
int ReportPlayback(const PlaybackReport& report);

} // namespace varo
