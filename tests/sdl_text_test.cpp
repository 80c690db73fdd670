// Text through SDL_ttf and fontconfig with the faces the game asks for.

#include "gfx/sdl/ttf_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace varo {
namespace {

struct Ink {
    int w = 0;
    int h = 0;
    long sum = 0;
};

Ink inkOf(const TextBitmap& bm) {
    int x0 = bm.w, y0 = bm.h, x1 = -1, y1 = -1;
    Ink ink;
    for (int y = 0; y < bm.h; ++y)
        for (int x = 0; x < bm.w; ++x) {
            int a = bm.alpha[static_cast<std::size_t>(y) * bm.w + x];
            if (a < 64) continue;
            ink.sum += a;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    if (x1 >= 0) {
        ink.w = x1 - x0 + 1;
        ink.h = y1 - y0 + 1;
    }
    return ink;
}

TEST(SdlText, TitleInComicFace) {
    TextBitmap bm = RenderTextTtf({"Comic Sans MS", 48, true, true}, "VARO");
    ASSERT_EQ(bm.alpha.size(), static_cast<std::size_t>(bm.w) * bm.h);
    // 48 pt at 96 dpi is a 64 px face: Comic Neue Bold Italic inks about 137 x 45 there.
    Ink ink = inkOf(bm);
    EXPECT_GE(ink.w, 120);
    EXPECT_LE(ink.w, 155);
    EXPECT_GE(ink.h, 38);
    EXPECT_LE(ink.h, 56);
    EXPECT_GE(bm.h, 64);
}

TEST(SdlText, ModernPanelCaptionsFitTheLayout) {
    struct Case {
        double points;
        const char* text;
        int minW, maxW;
    } cases[] = {
        {18, "POWER:", 45, 62},
        {18, "LIFE:", 25, 52},
        {18, "HISCORE:", 55, 90},
        {18, "00000", 30, 90},
        {15, "PUSH Z KEY TO START GAME !!", 150, 240},
    };
    for (const Case& c : cases) {
        TextBitmap bm = RenderTextTtf({"Modern", c.points, true, false}, c.text);
        Ink ink = inkOf(bm);
        EXPECT_LE(bm.w, c.maxW) << c.text;
        EXPECT_GE(ink.w, c.minW) << c.text;
        // Narrowed, not shortened: the line keeps the font's height and the letters their height.
        EXPECT_GE(bm.h, static_cast<int>(c.points * 4 / 3)) << c.text;
        EXPECT_GE(ink.h, static_cast<int>(c.points * 4 / 3) / 2) << c.text;
    }
}

TEST(SdlText, JapaneseCaptionsUseAFaceWithKana) {
    for (const char* caption :
         {"ファイル(&F)", "オプション(&O)", "効果音(&S)", "ジョイスティック使用"}) {
        TextBitmap menu = RenderTextTtf({"MS UI Gothic", 9, false, false}, caption);
        EXPECT_GT(inkOf(menu).sum, 0) << caption;
        EXPECT_GE(menu.h, 12) << caption;
        // A face without kana falls back to the same Japanese face, not to boxes.
        TextBitmap comic = RenderTextTtf({"Comic Sans MS", 9, false, false}, caption);
        EXPECT_EQ(comic.w, menu.w) << caption;
        EXPECT_EQ(comic.alpha, menu.alpha) << caption;
    }
}

TEST(SdlText, UnknownFacesAndOddTextStillDraw) {
    EXPECT_GT(inkOf(RenderTextTtf({"No Such Face Anywhere", 12, false, false}, "Abc")).sum, 0);
    TextBitmap amp = RenderTextTtf({"Comic Sans MS", 12, false, false}, "&");
    EXPECT_GT(inkOf(amp).sum, 0);
    TextBitmap empty = RenderTextTtf({"Comic Sans MS", 12, false, false}, "");
    EXPECT_EQ(empty.w, 0);
    EXPECT_TRUE(empty.alpha.empty());
}

// The menu captions in a fresh process whose fontconfig sees only the given font folder (or the
// system's fonts when empty): exits with how many lines on stderr named the package to install,
// or 100 when nothing was drawn.
[[noreturn]] void renderMenuCaptionsWithFontsFrom(const std::string& fontDir) {
    std::string tmp =
        std::filesystem::temp_directory_path() / ("varo-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    if (!fontDir.empty()) {
        std::ofstream(tmp + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fontDir << "</dir><cachedir>" << tmp
            << "/cache</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (tmp + "/fonts.conf").c_str(), 1);
    }
    std::string log = tmp + "/stderr.txt";
    if (!std::freopen(log.c_str(), "w", stderr)) std::_Exit(101);
    long ink = 0;
    for (const char* caption : {"ファイル", "オプション", "終了"})
        ink += inkOf(RenderTextTtf({"MS UI Gothic", 9}, caption)).sum;
    std::fflush(stderr);
    std::ifstream in(log);
    std::string line;
    int named = 0;
    while (std::getline(in, line)) named += line.find("fonts-vlgothic") != std::string::npos;
    std::filesystem::remove_all(tmp);
    std::_Exit(ink == 0 ? 100 : named);
}

TEST(SdlTextDeathTest, MissingJapaneseFaceIsNamedOnceAndTextStillDraws) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << dejavu << " is not installed";
    // DejaVu has no kana: the captions draw as boxes, and one line says which package helps.
    EXPECT_EXIT(renderMenuCaptionsWithFontsFrom(dejavu), testing::ExitedWithCode(1), "");
    // With the system's fonts (VL Gothic among them) there is nothing to say.
    EXPECT_EXIT(renderMenuCaptionsWithFontsFrom(""), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace varo
