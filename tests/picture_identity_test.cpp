// Every window picture a scripted game presents, hashed and compared with the hashes recorded in
// tests/fixtures/picture_identity.txt: the title with its menus, play with fire and damage
// flashes up to a game over, and the title again. Any change to how pictures are composed or
// drawn that alters a single pixel of any of them shows here.
// VARO_UPDATE_GOLDEN=1 rewrites the recorded hashes from this run.

#include "picture_fixture.h"

#include "app/playback.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varo {
namespace {

using test::CheckOrRecord;
using test::Play;

TEST(PictureIdentity, BlockText) { CheckOrRecord("block", Play(test::BlockText)); }

// The real program records every game: with the recorder between the game and the toolkit the
// pictures are the same ones, and the game it recorded plays back with every checkpoint equal.
TEST(PictureIdentity, BlockTextWhileRecording) {
    test::HarnessOf<test::Player> h(test::BlockText);
    ReplayRecorder recorder(h.tk);
    Game& g = h.g();
    g.tk = &recorder;
    const std::filesystem::path folder = h.dir / "replays";
    Recording recording(g, recorder, folder.string());
    h.loop->recording = &recording;
    h.tk.game = &g;
    h.tk.keepPicture = false;
    test::ScriptedLoop loop(g, h.loop.get());
    loop.step = [&] {
        if ((h.tk.endAt > 0 && h.tk.presents >= h.tk.endAt) || h.tk.presents >= 20000) loop.Stop();
    };
    // Main's cycle, with the start of each game told to the program as Main tells it.
    while (!loop.stopped) {
        TitleScreen(g);
        if (loop.stopped) break;
        g.loop->GameStarts();
        PlayGame(g);
    }
    CheckOrRecord("block", h.tk.rec);

    std::vector<std::filesystem::path> games;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".varo-replay") games.push_back(e.path());
    ASSERT_EQ(games.size(), 1u) << "one game was played to game over";
    HeadlessToolkit screen;
    screen.keepPicture = false;
    PlaybackReport r = PlayReplay(screen, games[0].string(), true);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(", game over, ok"), std::string::npos) << r.out;
}

} // namespace
} // namespace varo
