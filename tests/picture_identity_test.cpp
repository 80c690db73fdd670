// Every window picture a scripted game presents, hashed and compared with the hashes recorded in
// tests/fixtures/picture_identity.txt: the title with its menus, play with fire and damage
// flashes up to a game over, and the title again. Any change to how pictures are composed or
// drawn that alters a single pixel of any of them shows here.
// VARO_UPDATE_GOLDEN=1 rewrites the recorded hashes from this run.

#include "game/play.h"
#include "game/screens.h"
#include "gfx/sdl/ttf_text.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace varo {
namespace {

const std::string kFixture = std::string(VARO_SOURCE_DIR) + "/tests/fixtures/picture_identity.txt";
constexpr int kCheckEvery = 250; // presents between the running hashes kept in the fixture

std::uint64_t HashWords(std::uint64_t h, const std::uint32_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    return h;
}

struct Recording {
    int presents = 0;
    std::vector<std::uint64_t> checkpoints; // the running hash after every kCheckEvery presents
    std::uint64_t last = 0;                 // the running hash after the last present
    int gameOvers = 0, flashes = 0, menuPictures = 0;
};

// Plays the script from each present: it looks at the game as the picture goes out and queues
// what the player does next, so that it needs no knowledge of when the game ends.
class Player : public HeadlessToolkit {
  public:
    using HeadlessToolkit::HeadlessToolkit;
    Game* game = nullptr;
    Recording rec;

    void Present(const WindowFrame& frame) override {
        ComposeWindow(frame, window_);
        const Image& window = window_;
        rec.last = HashWords(rec.last ^ static_cast<std::uint64_t>(window.w * 65536 + window.h),
                             window.px.data(), window.px.size());
        if ((rec.presents + 1) % kCheckEvery == 0) rec.checkpoints.push_back(rec.last);
        ++rec.presents;
        act(*game);
        HeadlessToolkit::Present(frame);
    }

  private:
    void tap(int key) {
        Push(KeyDown(key));
        Push(KeyUp(key));
    }
    void click(int x, int y) {
        Push(MouseDown(x, y));
        Push(MouseUp(x, y));
    }

    // Title: the File menu by mouse, walked by keys; Option by Alt+O, the sound toggled off
    // from it; then Z. The second title: Option by mouse, hovered, closed by a click outside.
    void title(int t) {
        if (visits_ == 1) {
            switch (t) {
            case 3: click(20, 9); break;
            case 4: tap(vk::Down); break;
            case 5: tap(vk::Down); break;
            case 6: tap(vk::Right); break;
            case 7: tap(vk::Escape); break;
            case 8: tap(vk::Escape); break;
            case 20:
                Push(KeyDown(vk::Menu));
                Push(AltKey('O'));
                Push(KeyUp('O'));
                Push(KeyUp(vk::Menu));
                break;
            case 21: tap(vk::Return); break;
            case 60: Push(KeyDown(vk::Z)); break;
            case 61: Push(KeyUp(vk::Z)); break;
            }
        } else {
            switch (t) {
            case 10: click(90, 9); break;
            case 11: Push(MouseMoveTo(100, 30)); break;
            case 12: Push(MouseMoveTo(100, 50)); break;
            case 13: click(120, 250); break;
            case 40: StopAtPresent(rec.presents + 1); break;
            }
        }
    }

    // Play: steers on a fixed pattern and fires in bursts for a while, so that craft burst and
    // the panel's numbers change; then sits where the enemy's shots find the ship.
    void play(const Game& g, int f) {
        static const int moves[][2] = {{vk::Left, 0}, {vk::Up, 0},          {vk::Right, 0},
                                       {0, 0},        {vk::Down, 0},        {vk::Right, vk::Up},
                                       {vk::Left, 0}, {vk::Down, vk::Right}};
        if (f < 400 && f % 40 == 0) {
            std::vector<int> keys;
            for (int k : moves[(f / 40) % 8])
                if (k != 0) keys.push_back(k);
            hold(keys);
        }
        if (f < 400 && f % 60 == 5) Push(KeyDown(vk::Z, f % 120 != 5));
        if (f < 400 && f % 60 == 35) Push(KeyUp(vk::Z));
        if (f == 400) Push(KeyUp(vk::Z));
        if (f >= 400) chase(g);
    }

    // Just below the nearest craft, where its shots come thickest.
    void chase(const Game& g) {
        int tx = g.PlayerX, ty = g.PlayerY, best = 1 << 30;
        for (const auto* table : {&g.Scouts, &g.Raiders})
            for (const CraftRec& c : *table) {
                int d = std::abs(c.x - g.PlayerX) + std::abs(c.y + 40 - g.PlayerY);
                if (c.state == 1 && c.y > 0 && d < best) {
                    best = d;
                    tx = c.x;
                    ty = c.y + 40;
                }
            }
        std::vector<int> want;
        if (ty < g.PlayerY - 4) want.push_back(vk::Up);
        if (ty > g.PlayerY + 4) want.push_back(vk::Down);
        if (tx < g.PlayerX - 4) want.push_back(vk::Left);
        if (tx > g.PlayerX + 4) want.push_back(vk::Right);
        hold(want);
    }

    void hold(const std::vector<int>& keys) {
        for (int k : held_)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) Push(KeyUp(k));
        for (int k : keys)
            if (std::find(held_.begin(), held_.end(), k) == held_.end()) Push(KeyDown(k));
        held_ = keys;
    }

    void act(Game& g) {
        if (g.GameMode != mode_) {
            mode_ = g.GameMode;
            since_ = 0;
            if (mode_ == 0) ++visits_;
        }
        if (g.FlashOn) ++rec.flashes;
        if (g.form.menu.open >= 0) ++rec.menuPictures;
        int t = since_++;
        if (mode_ == 0) title(t);
        if (mode_ == 1) play(g, t);
        if (mode_ != 1 && !held_.empty()) hold({});
        if (mode_ == 2 && t == 0) {
            ++rec.gameOvers;
            tap(vk::F2);
        }
    }

    Image window_;
    int mode_ = -1, since_ = 0, visits_ = 0;
    std::vector<int> held_;
};

Recording Play(HeadlessToolkit::TextFn text) {
    test::HarnessOf<Player> h(std::move(text));
    h.tk.game = &h.g();
    h.tk.StopAtPresent(20000); // a script that lost its way ends here, and fails
    h.tk.keepPicture = false;
    try {
        for (;;) {
            TitleScreen(h.g());
            PlayGame(h.g());
        }
    } catch (const HeadlessStop&) {
    }
    return h.tk.rec;
}

// The fixture: one block per text renderer, "name key value..." lines.
using Fixture = std::map<std::string, std::map<std::string, std::string>>;

Fixture ReadFixture() {
    Fixture f;
    std::ifstream in(kFixture);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, key, value;
        if (line.empty() || line[0] == '#' || !(words >> name >> key)) continue;
        std::getline(words >> std::ws, value);
        f[name][key] = value;
    }
    return f;
}

void WriteFixture(const Fixture& f) {
    std::ofstream out(kFixture);
    out << "# Hashes of every presented window picture of tests/picture_identity_test.cpp.\n"
           "# Rewrite only on purpose: VARO_UPDATE_GOLDEN=1 ctest -R PictureIdentity\n";
    for (const auto& [name, entries] : f)
        for (const auto& [key, value] : entries) out << name << ' ' << key << ' ' << value << '\n';
}

std::string Hex(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

std::map<std::string, std::string> Entries(const Recording& r) {
    std::string checks;
    for (std::uint64_t c : r.checkpoints) {
        if (!checks.empty()) checks += ' ';
        checks += Hex(c);
    }
    return {{"presents", std::to_string(r.presents)}, {"hash", Hex(r.last)}, {"every250", checks}};
}

// Compares with the fixture's block, or rewrites it on request; extra lines (the fonts) go along.
void CheckOrRecord(const std::string& name, const Recording& r,
                   std::map<std::string, std::string> extra = {}) {
    EXPECT_GE(r.gameOvers, 1) << "the script never lost the game";
    EXPECT_GT(r.flashes, 6) << "no damage flash was shown";
    EXPECT_GE(r.menuPictures, 4) << "no drop-down menu was shown";
    auto actual = Entries(r);
    actual.insert(extra.begin(), extra.end());
    Fixture f = ReadFixture();
    if (std::getenv("VARO_UPDATE_GOLDEN")) {
        f[name] = actual;
        WriteFixture(f);
        return;
    }
    ASSERT_TRUE(f.count(name)) << "no recorded hashes for " << name << " in " << kFixture;
    auto& want = f[name];
    EXPECT_EQ(actual["presents"], want["presents"]) << "the script took another course";
    EXPECT_EQ(actual["hash"], want["hash"]) << "some presented picture changed";
    std::istringstream a(actual["every250"]), w(want["every250"]);
    std::string x, y;
    for (int n = kCheckEvery; a >> x && w >> y; n += kCheckEvery)
        if (x != y) {
            ADD_FAILURE() << "the first changed picture is among presents " << n - kCheckEvery + 1
                          << ".." << n;
            break;
        }
}

// A digest of what the text renderer draws for every text the game shows, so that the
// recording is only compared where the same fonts are installed.
std::string FontPrint() {
    const FontSpec specs[] = {
        {"Comic Sans MS", 48, true, true}, {"Modern", 15, true, false},
        {"Comic Sans MS", 30, true, true}, {"Comic Sans MS", 27.75, true, false},
        {"Modern", 18, true, false},       {"MS UI Gothic", 9}};
    const char* texts[] = {"VARO",      "PUSH Z KEY TO START GAME !!",
                           "GAME OVER", "SCORE:0123456789",
                           "ファイル",  "オプション効果音"};
    std::uint64_t h = 0;
    int ink = 0;
    for (const FontSpec& s : specs)
        for (const char* t : texts) {
            TextBitmap b = RenderTextTtf(s, t);
            for (std::uint8_t a : b.alpha) {
                h = (h ^ a) * 0x100000001b3u;
                ink += a != 0;
            }
            h = (h ^ static_cast<std::uint64_t>(b.w * 4096 + b.h)) * 0x100000001b3u;
        }
    return ink == 0 ? "" : Hex(h);
}

TEST(PictureIdentity, BlockText) { CheckOrRecord("block", Play(test::BlockText)); }

TEST(PictureIdentity, RealText) {
    std::string fonts = FontPrint();
    if (fonts.empty()) GTEST_SKIP() << "no fonts found: the text renderer draws nothing here";
    Fixture f = ReadFixture();
    if (!std::getenv("VARO_UPDATE_GOLDEN") && f["ttf"]["fonts"] != fonts)
        GTEST_SKIP() << "the installed fonts draw differently from those the hashes were "
                        "recorded with (fonts "
                     << fonts << ", recorded " << f["ttf"]["fonts"]
                     << "); tools/install-deps names the recorded ones";
    CheckOrRecord("ttf", Play(RenderTextTtf), {{"fonts", fonts}});
}

} // namespace
} // namespace varo
