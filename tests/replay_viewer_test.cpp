// What a playback in the window shows the viewer: the caption names a replay, and its end, or
// the frame that differs, is written over the last picture, which the game never drew.

#include "app/playback.h"
#include "gfx/headless.h"
#include "gfx/window_frame.h"
#include "replay/format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace varo {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture =
    fs::path(VARO_SOURCE_DIR) / "tests" / "fixtures" / "game_over.varo-replay";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A window that keeps what it was shown: every caption, the last picture the game's frames made,
// and the picture it holds once the playback has ended, until the viewer closes it.
struct ViewerWindow : HeadlessToolkit {
    std::vector<std::string> captions;
    Image lastFrame;
    int held = 0;
    ViewerWindow()
        // Text as solid boxes, 5 pixels a letter: what is drawn shows where it went.
        : HeadlessToolkit([](const FontSpec& f, std::string_view s) {
              TextBitmap t;
              t.w = static_cast<int>(s.size()) * 5;
              t.h = static_cast<int>(f.points);
              t.alpha.assign(static_cast<std::size_t>(t.w) * t.h, 255);
              return t;
          }) {
        idleBudget = 1 << 30;
    }
    bool ended() const {
        return !captions.empty() && (captions.back().find("replay ended") != std::string::npos ||
                                     captions.back().find("replay stopped") != std::string::npos);
    }
    void SetCaption(std::string_view utf8) override {
        captions.emplace_back(utf8);
        HeadlessToolkit::SetCaption(utf8);
    }
    void Present(const WindowFrame& frame) override {
        HeadlessToolkit::Present(frame);
        if (!ended()) lastFrame = picture;
    }
    bool PollEvent(InputEvent& ev) override {
        if (!ended() || ++held < 5) return HeadlessToolkit::PollEvent(ev);
        ev.kind = EventKind::Close;
        return true;
    }
};

struct Band {
    int top = -1, bottom = -1; // rows of the playfield changed from the last frame
    int inked = 0;             // pixels of the lines in it
    bool darkened = true;      // every other pixel of it darker than the frame's
    bool elsewhereSame = true; // the menu bar and the panel as the last frame left them
};

Band bandOf(const ViewerWindow& w) {
    Band b;
    const Image& held = w.picture;
    const Image& frame = w.lastFrame;
    for (int y = 0; y < held.h; ++y)
        for (int x = 0; x < held.w; ++x) {
            const std::uint32_t now = held.at(x, y), was = frame.at(x, y);
            if (now == was) continue;
            if (x >= kPanelLeft || y < kMenuBarHeight) {
                b.elsewhereSame = false;
                continue;
            }
            if (b.top < 0) b.top = y;
            b.bottom = y;
            if (now == kWhite || now == Rgb(200, 200, 200))
                ++b.inked;
            else if ((now & 0xFF) > (was & 0xFF) || (now >> 8 & 0xFF) > (was >> 8 & 0xFF))
                b.darkened = false;
        }
    return b;
}

TEST(ReplayViewer, TheCaptionNamesAReplayAndItsEndIsWrittenOverTheLastPicture) {
    ViewerWindow w;
    PlaybackReport r = PlayReplay(w, kFixture.string(), false);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(w.captions.size(), 3u);
    EXPECT_EQ(w.captions.front(), "V ARO  replay");
    int rates = 0;
    for (const std::string& c : w.captions) rates += c.starts_with("V ARO  replay  fps:");
    EXPECT_GT(rates, 0) << "the frame rate stays in the caption";
    EXPECT_EQ(w.captions.back(), "V ARO  replay ended");
    EXPECT_GE(w.held, 5) << "the window held the last picture until it was closed";

    Band b = bandOf(w);
    ASSERT_GE(b.top, 0) << "nothing was written over the last picture";
    // The headline, the ending and the way out, in a band across the middle of the playfield.
    EXPECT_GT(b.bottom - b.top, 3 * 12);
    EXPECT_LT(b.top, kMenuBarHeight + kPlayfieldRows / 2);
    EXPECT_GT(b.bottom, kMenuBarHeight + kPlayfieldRows / 2);
    EXPECT_GT(b.inked, 3 * 12 * 5 * 10);
    EXPECT_TRUE(b.darkened);
    EXPECT_TRUE(b.elsewhereSame) << "the panel is the game's, as it was";
}

TEST(ReplayViewer, APlaybackThatDiffersSaysSoInTheWindow) {
    // The frame wait changed in the start state: the game goes another way.
    ReplayReader reader;
    ASSERT_TRUE(reader.Open(readFile(kFixture)));
    ReplayHeader header = reader.header();
    header.state[3] += 1;
    ReplayWriter w(header);
    while (auto rec = reader.Next()) w.Add(*rec);
    const fs::path file =
        fs::temp_directory_path() /
        ("varo-viewer-" + std::to_string(std::random_device{}()) + ".varo-replay");
    std::ofstream(file, std::ios::binary) << w.Finish();

    ViewerWindow window;
    testing::internal::CaptureStderr();
    PlaybackReport r = PlayReplay(window, file.string(), false);
    const std::string err = testing::internal::GetCapturedStderr();
    fs::remove(file);
    EXPECT_EQ(r.status, 1);
#ifndef __EMSCRIPTEN__ // node's stderr is not a descriptor that GoogleTest can capture
    EXPECT_NE(err.find("differs from the recording"), std::string::npos) << err;
#endif
    EXPECT_EQ(window.captions.back(), "V ARO  replay stopped");
    Band b = bandOf(window);
    ASSERT_GE(b.top, 0) << "the window does not say that the playback stopped";
    EXPECT_GT(b.inked, 0);
}

// --check shows nothing, and the game's caption is its own outside a playback.
TEST(ReplayViewer, NothingIsShownWithoutAWindow) {
    ViewerWindow w;
    PlaybackReport r = PlayReplay(w, kFixture.string(), true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "frames 10386, score 7495, game over, ok\n");
    EXPECT_EQ(w.presents, 0);
    EXPECT_TRUE(w.captions.empty() || w.captions.back().find("ended") == std::string::npos);
}

} // namespace
} // namespace varo
