// Every window picture a scripted game presents, hashed and compared with the hashes recorded in
// tests/fixtures/picture_identity.txt: the title with its menus, play with fire and damage
// flashes up to a game over, and the title again. Any change to how pictures are composed or
// drawn that alters a single pixel of any of them shows here.
// VARO_UPDATE_GOLDEN=1 rewrites the recorded hashes from this run.

#include "gfx/sdl/ttf_text.h"
#include "picture_script.h"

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

using test::kCheckEvery;
using test::Play;
using test::Recording;

const std::string kFixture = std::string(VARO_SOURCE_DIR) + "/tests/fixtures/picture_identity.txt";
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
