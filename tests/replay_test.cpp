// Replays: a fixed script of keys played through the real title and play loops from the fixed
// generator seed must always reach the same game, and the same picture.

#include "game/play.h"
#include "game/screens.h"
#include "golden.h"
#include "harness.h"
#include "scripted_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace varo {
namespace {

using test::Harness;

using Script = std::vector<std::pair<int, InputEvent>>;

// Z on the title screen at present `start` starts a game; then `frames` frames of steering and
// firing on a fixed pattern, and every key released at the end.
void AddGame(Script& s, int start, int frames) {
    s.push_back({start, KeyDown(vk::Z)});
    s.push_back({start + 1, KeyUp(vk::Z)});
    const std::vector<std::vector<int>> moves = {
        {vk::Left},           {vk::Up},    {vk::Right},         {},
        {vk::Down, vk::Left}, {vk::Right}, {vk::Up, vk::Right}, {vk::Left, vk::Right},
        {vk::Down},           {vk::Left}};
    const int phase = 37;
    for (int f = 0; f < frames; f += phase) {
        const auto& keys = moves[(f / phase) % moves.size()];
        for (int k : keys) s.push_back({start + f, KeyDown(k)});
        for (int k : keys) s.push_back({start + std::min(f + phase - 1, frames), KeyUp(k)});
    }
    // Fire: held for 50 frames with a key repeat every 11, then 25 frames off.
    for (int f = 10; f < frames; f += 75) {
        for (int r = 0; r < 50 && f + r < frames; r += 11)
            s.push_back({start + f + r, KeyDown(vk::Z, r > 0)});
        s.push_back({start + std::min(f + 50, frames), KeyUp(vk::Z)});
    }
}

struct Outcome {
    std::int32_t score, hiScore, life, power;
    int playerX, playerY;
    std::uint64_t state; // fingerprint of the game state, nothing of the art in it
    Image display;
};

std::uint64_t Fnv(std::uint64_t h, long long v) {
    for (int i = 0; i < 8; ++i)
        h = (h ^ ((static_cast<unsigned long long>(v) >> (8 * i)) & 255)) * 1099511628211u;
    return h;
}

// The state that decides how the game goes on.
std::uint64_t StateFingerprint(const Game& g) {
    std::uint64_t h = 1469598103934665603u;
    auto shots = [&](const auto& table) {
        for (const ShotRec& s : table)
            for (long long v : {s.x, s.y, s.dx, s.dy, s.n, std::int16_t{s.state}}) h = Fnv(h, v);
    };
    auto craft = [&](const auto& table) {
        for (const CraftRec& c : table)
            for (long long v : {c.x, c.y, c.dx, c.dy, c.hp, c.frame, std::int16_t{c.state}})
                h = Fnv(h, v);
    };
    shots(g.Shots);
    shots(g.EnemyShots);
    craft(g.Scouts);
    craft(g.Raiders);
    for (long long v :
         {(long long)g.Score, (long long)g.Life, (long long)g.Power, (long long)g.PlayerX,
          (long long)g.PlayerY, (long long)g.ScrollY, (long long)g.RowY, (long long)g.MapRow,
          (long long)g.FireCooldown, (long long)g.GameMode})
        h = Fnv(h, v);
    return Fnv(h, static_cast<long long>(g.rng.state));
}

Outcome Capture(const Game& g) {
    return {g.Score,   g.HiScore,           g.Life,        g.Power, g.PlayerX,
            g.PlayerY, StateFingerprint(g), g.form.Display};
}

// Plays the script through the mode cycle of the program, without text, until the given
// present. The game-over screen means the script lost the game, which would leave it waiting for
// an F2 that never comes.
Outcome Replay(const Script& script, int stopAt) {
    Harness h;
    Game& g = h.g();
    Script sorted = script;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, ev] : sorted) h.tk.At(at, ev);
    test::ScriptedLoop loop(g, h.loop.get());
    Outcome outcome{};
    loop.step = [&] {
        if (h.tk.presents < stopAt) return;
        outcome = Capture(g);
        loop.Stop();
    };
    loop.gameEnded = [&] {
        ADD_FAILURE() << "the script lost the game at present " << h.tk.presents;
        outcome = Capture(g);
        loop.Stop();
    };
    test::RunModeCycle(g, loop);
    return outcome;
}

constexpr int kStart = 5;     // presents of the title screen before Z
constexpr int kFrames = 3000; // frames of play

Script OneGame() {
    Script s;
    AddGame(s, kStart, kFrames);
    return s;
}

class ReplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { first_ = new Outcome(Replay(OneGame(), kStart + kFrames)); }
    static void TearDownTestSuite() {
        delete first_;
        first_ = nullptr;
    }
    static Outcome* first_;
};
Outcome* ReplayTest::first_ = nullptr;

// The game the script reaches, as tests/fixtures/replay_outcome.txt records it ("name value"
// lines); the art has no part in these values. VARO_UPDATE_GOLDEN=1 rewrites the file.
TEST_F(ReplayTest, ReachesTheRecordedGame) {
    const Outcome& o = *first_;
    const std::vector<std::pair<std::string, std::string>> actual = {
        {"score", std::to_string(o.score)},     {"hiScore", std::to_string(o.hiScore)},
        {"life", std::to_string(o.life)},       {"power", std::to_string(o.power)},
        {"playerX", std::to_string(o.playerX)}, {"playerY", std::to_string(o.playerY)},
        {"state", std::to_string(o.state)}};
    const std::string path = std::string(VARO_SOURCE_DIR) + "/tests/fixtures/replay_outcome.txt";
    if (const char* update = std::getenv("VARO_UPDATE_GOLDEN");
        update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << "# The game ReplayTest's script reaches (tests/replay_test.cpp). Rewrite only on\n"
               "# purpose: VARO_UPDATE_GOLDEN=1, or tools/remake-fixtures.\n";
        for (const auto& [name, value] : actual) out << name << ' ' << value << '\n';
        ASSERT_TRUE(out.good()) << "could not write " << path;
        return;
    }
    std::map<std::string, std::string> recorded;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    for (std::string name, value; in >> name;) {
        if (name[0] == '#') {
            std::getline(in, value);
            continue;
        }
        in >> value;
        recorded[name] = value;
    }
    for (const auto& [name, value] : actual) EXPECT_EQ(value, recorded[name]) << name;
}

TEST_F(ReplayTest, RunsTheSameTwice) {
    Outcome again = Replay(OneGame(), kStart + kFrames);
    EXPECT_EQ(again.state, first_->state);
    EXPECT_EQ(again.score, first_->score);
    EXPECT_TRUE(again.display.px == first_->display.px);
}

TEST_F(ReplayTest, LastFrameMatchesTheGoldenPicture) {
    EXPECT_TRUE(test::MatchesGolden(first_->display, "replay_last_frame",
                                    "VARO_UPDATE_GOLDEN=1 ctest --test-dir <build folder> -R "
                                    "ReplayTest.LastFrameMatchesTheGoldenPicture"));
}

// Every game starts from the same generator state, so the same keys give the same game.
TEST(Replay, SecondGameRepeatsTheFirst) {
    const int length = 400, probe = 350;
    Script twoGames;
    AddGame(twoGames, kStart, length);
    twoGames.push_back({kStart + length + 2, KeyDown(vk::F2)});
    const int second = kStart + length + 20;
    AddGame(twoGames, second, length);
    Script oneGame;
    AddGame(oneGame, kStart, length);
    Outcome firstGame = Replay(oneGame, kStart + probe);
    Outcome secondGame = Replay(twoGames, second + probe);
    EXPECT_GT(firstGame.score, 0) << "the probe should see some shooting";
    EXPECT_EQ(secondGame.state, firstGame.state);
    EXPECT_EQ(secondGame.score, firstGame.score);
}

TEST(Golden, RoundTripAndMismatch) {
    Image img(7, 5);
    for (std::size_t i = 0; i < img.px.size(); ++i)
        img.px[i] = static_cast<std::uint32_t>(i * 0x030507);
    const std::string path = std::string(VARO_BINARY_DIR) + "/golden-roundtrip.png";
    ASSERT_TRUE(test::WritePng(path, img));
    auto back = test::ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 7);
    EXPECT_EQ(back->h, 5);
    EXPECT_EQ(back->px, img.px);
    std::filesystem::remove(path);
    EXPECT_FALSE(test::ReadPng(path));

    // A picture one pixel away from a fixture does not pass. Never while fixtures are rewritten.
    if (!std::getenv("VARO_UPDATE_GOLDEN")) {
        auto fixture =
            test::ReadPng(std::string(VARO_SOURCE_DIR) + "/tests/fixtures/replay_last_frame.png");
        ASSERT_TRUE(fixture);
        fixture->px[1234] ^= 1;
        EXPECT_FALSE(test::MatchesGolden(*fixture, "replay_last_frame", "-"));
    }
}

} // namespace
} // namespace varo
