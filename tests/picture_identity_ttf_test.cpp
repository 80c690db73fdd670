// The picture-identity script with the SDL_ttf text renderer: its hashes are compared only where
// the installed fonts draw as those they were recorded with. The Windows build leaves it out.

#include "gfx/sdl/ttf_text.h"
#include "picture_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varo {
namespace {

using test::CheckOrRecord;
using test::Fixture;
using test::Hex;
using test::Play;
using test::ReadFixture;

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
