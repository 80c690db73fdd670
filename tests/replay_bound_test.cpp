// A game longer than a replay may hold: its recording stops before the reader's bounds, says so
// once, and ends so that it plays back to that point with every checkpoint equal.

#include "app/playback.h"
#include "app/startup.h"
#include "app/window_loop.h"
#include "game/play.h"
#include "game/screens.h"
#include "gfx/headless.h"
#include "replay/format.h"
#include "replay/recorder.h"
#include "replay/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

namespace varo {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path freshDir() {
    std::random_device random;
    fs::path dir;
    do {
        dir = fs::temp_directory_path() / ("varo-bound-" + std::to_string(random() % 100000000));
    } while (!fs::create_directory(dir));
    return dir;
}

struct Counted {
    std::uint64_t records = 0;
    std::optional<ReplayRecord> last;
};

Counted countRecords(const std::string& bytes) {
    Counted c;
    ReplayReader reader;
    EXPECT_TRUE(reader.Open(bytes));
    while (auto r = reader.Next()) {
        ++c.records;
        c.last = r;
    }
    EXPECT_EQ(reader.error(), "");
    return c;
}

// One game through the recorder with the given bounds, steered and firing, ended by F2 long
// after the recording has had to stop.
struct BoundedGame {
    fs::path dir, replay;
    std::string err;
    std::int32_t score = 0; // when the game ended
    int frames = 0;         // presented in all
};

BoundedGame playBounded(ReplayBounds bounds) {
    BoundedGame out;
    out.dir = freshDir();
    HeadlessToolkit tk;
    tk.exeDir = out.dir.string() + "/";
    ReplayRecorder recorder(tk, bounds);
    auto g = std::make_unique<Game>(recorder);
    WindowLoop loop(*g);
    g->SettingsPath = (out.dir / "VARO.INI").string();
    StartUp(*g);
    Recording recording(*g, recorder, (out.dir / "replays").string());
    loop.recording = &recording;
    tk.At(2, KeyDown(vk::Z));
    for (int f = 10; f < 1400; f += 40) {
        tk.At(f, KeyDown((f / 40) % 2 ? vk::Left : vk::Right));
        tk.At(f + 25, KeyUp((f / 40) % 2 ? vk::Left : vk::Right));
    }
    tk.At(1500, KeyDown(vk::F2));
    tk.StopAtPresent(1600);
    testing::internal::CaptureStderr();
    try {
        TitleScreen(*g);
        g->loop->GameStarts();
        PlayGame(*g);
        g->loop->GameEnded();
    } catch (const HeadlessStop&) {
    }
    out.err = testing::internal::GetCapturedStderr();
    out.score = g->Score;
    out.frames = tk.presents;
    for (const auto& e : fs::directory_iterator(out.dir / "replays"))
        if (e.path().extension() == ".varo-replay") out.replay = e.path();
    return out;
}

TEST(ReplayBounds, ARecordingStopsBeforeEitherBoundAndPlaysBackToThere) {
    struct Case {
        const char* what;
        ReplayBounds bounds;
    };
    const Case cases[] = {
        {"readings", {3000, kReplayMaxBytes}},
        {"bytes", {kReplayMaxRecords, 2500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoundedGame game = playBounded(c.bounds);
        ASSERT_FALSE(game.replay.empty()) << "the game left no replay; " << game.err;
        EXPECT_EQ(std::count(game.err.begin(), game.err.end(), '\n'), 1) << game.err;
        EXPECT_NE(game.err.find("the most a replay may hold"), std::string::npos) << game.err;

        const std::string bytes = readFile(game.replay);
        EXPECT_LE(bytes.size(), c.bounds.bytes);
        EXPECT_EQ(CheckReplayFile(bytes), "");
        Counted counted = countRecords(bytes);
        EXPECT_LE(counted.records, c.bounds.records);
        ASSERT_TRUE(counted.last);
        EXPECT_EQ(counted.last->kind, ReplayRecord::Kind::End);
        EXPECT_EQ(counted.last->end, ReplayEnd::Bound);
        // The game went on after the recording stopped.
        EXPECT_LT(counted.last->present + 100, static_cast<std::uint64_t>(game.frames));

        HeadlessToolkit screen;
        screen.keepPicture = false;
        PlaybackReport r = PlayReplay(screen, game.replay.string(), true);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string score = std::to_string(counted.last->score);
        EXPECT_EQ(r.out, "frames " + std::to_string(counted.last->present) + ", score " + score +
                             ", stopped at the bound, ok\n");
        EXPECT_TRUE(game.replay.filename().string().ends_with("-" + score + ".varo-replay"))
            << game.replay << ": named by the score it ends with";
        fs::remove_all(game.dir);
    }
}

// The inner toolkit of a recorder that is asked for nothing but key states.
struct Keys : HeadlessToolkit {
    bool KeyIsDown(int) override { return false; }
};

// The recorder's own bound is the reader's: with nothing made smaller, what it writes at its
// bound is a file the reader takes whole, and one reading more makes one that it refuses.
TEST(ReplayBounds, TheRecordersBoundIsTheReaders) {
    Keys keys;
    ReplayRecorder recorder(keys);
    ReplayHeader header;
    header.gameVersion = "1.0.0";
    header.platform = "test";
    recorder.Begin(header, [] { return ReplayCheck{}; });
    testing::internal::CaptureStderr();
    for (std::uint64_t i = 0; i < kReplayMaxRecords; ++i) recorder.KeyIsDown(vk::Z);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::string bytes = recorder.End(ReplayEnd::GameOver, 0);
    EXPECT_EQ(CheckReplayFile(bytes), "");
    // The end record of score 0 after 0 presents is its op byte and two zeros; before it goes
    // one key that was down (op 5, a run of one).
    ASSERT_TRUE(bytes.ends_with(std::string("\x39\0\0", 3)));
    bytes.insert(bytes.size() - 3, 1, '\x15');
    EXPECT_NE(CheckReplayFile(bytes).find("longer than any game"), std::string::npos);
}

// What the recorder keeps free for the record to come is enough for the largest of them.
TEST(ReplayBounds, NoRecordTakesMoreThanTheRoomKeptForIt) {
    ReplayWriter w(ReplayHeader{});
    ReplayRecord key;
    key.kind = ReplayRecord::Kind::Key;
    for (int i = 0; i < 4000; ++i) w.Add(key); // a run the next record writes out
    ReplayRecord joy;
    joy.kind = ReplayRecord::Kind::JoyPos;
    joy.value = 0xFFFFFFFFu;
    std::fill_n(&joy.joy.dwSize, sizeof(JoyInfoEx) / 4, 0xFFFFFFFFu);
    const std::size_t before = w.size();
    w.Add(joy);
    ReplayRecord end;
    end.kind = ReplayRecord::Kind::End;
    end.end = ReplayEnd::Bound;
    end.score = INT64_MIN;
    end.present = UINT64_MAX;
    w.Add(end);
    EXPECT_LE(w.Finish().size() - before, kReplayRecordMostBytes);
}

} // namespace
} // namespace varo
