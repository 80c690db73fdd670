#pragma once

// A fresh game on the headless toolkit, loaded as start-up loads it but with a fixed seed and
// settings that live in a file of the test's own.

#include "app/startup.h"
#include "app/window_loop.h"
#include "game/game.h"
#include "gfx/headless.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace varo::test {

// Text as solid blocks, 7 pixels a character and 12 high, so that tests need no fonts and
// still see where text lies.
inline TextBitmap BlockText(const FontSpec&, std::string_view utf8) {
    int chars = 0;
    for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
    TextBitmap t;
    t.w = 7 * chars;
    t.h = 12;
    t.alpha.assign(static_cast<std::size_t>(t.w) * t.h, 255);
    return t;
}

// Text in the same 7 x 12 cells, but each code point draws its own pattern of pixels, so that
// a picture shows which characters were drawn and what was left behind.
inline TextBitmap GlyphText(const FontSpec&, std::string_view utf8) {
    std::vector<std::uint32_t> points;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80 && !points.empty())
            points.back() = points.back() << 6 | (c & 0x3F);
        else
            points.push_back(c);
    }
    TextBitmap t;
    t.w = 7 * static_cast<int>(points.size());
    t.h = 12;
    t.alpha.assign(static_cast<std::size_t>(t.w) * t.h, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::uint32_t bits = points[i] * 2654435761u;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 7; ++x)
                if (bits >> ((x * 3 + y * 5) % 32) & 1)
                    t.alpha[static_cast<std::size_t>(y) * t.w + 7 * i + x] = 255;
    }
    return t;
}

// Each harness gets a folder of its own, whichever toolkit it runs.
inline int NextHarnessNumber() {
    static int n = 0;
    return n++;
}

// Tk is the headless toolkit or a test's own kind of it.
template <class Tk> struct HarnessOf {
    Tk tk;
    std::unique_ptr<Game> game;
    std::unique_ptr<WindowLoop> loop; // the real pump and frame clock; a test may serve its own
    std::filesystem::path dir;

    explicit HarnessOf(HeadlessToolkit::TextFn text = {}) : tk(std::move(text)) {
        // A folder this harness makes itself: a name that exists already (left by a test whose
        // game ended in a child, perhaps another user's with the same pid) is never reused.
        std::random_device random;
        do {
            dir = std::filesystem::temp_directory_path() /
                  ("varo-test-" + std::to_string(::getpid()) + "-" +
                   std::to_string(NextHarnessNumber()) + "-" + std::to_string(random() % 1000000));
        } while (!std::filesystem::create_directory(dir));
        tk.exeDir = dir.string() + "/";
        game = std::make_unique<Game>(tk);
        loop = std::make_unique<WindowLoop>(*game);
        game->SettingsPath = (dir / "VARO.INI").string();
        StartUp(*game);
        // Start-up seeds from the time of day; tests replay the fixed sequence instead.
        game->ReplaySeed = 1;
        game->rng.Rnd(-1);
    }
    ~HarnessOf() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Game& g() { return *game; }
};
using Harness = HarnessOf<HeadlessToolkit>;

} // namespace varo::test
