#pragma once

// A fresh game on the headless toolkit, loaded as start-up loads it but with a fixed seed and
// settings that live in a file of the test's own.

#include "app/startup.h"
#include "game/game.h"
#include "gfx/headless.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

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

// Each harness gets a folder of its own, whichever toolkit it runs.
inline int NextHarnessNumber() {
    static int n = 0;
    return n++;
}

// Tk is the headless toolkit or a test's own kind of it.
template <class Tk> struct HarnessOf {
    Tk tk;
    std::unique_ptr<Game> game;
    std::filesystem::path dir;

    explicit HarnessOf(HeadlessToolkit::TextFn text = {}) : tk(std::move(text)) {
        dir = std::filesystem::temp_directory_path() / ("varo-test-" + std::to_string(::getpid()) +
                                                        "-" + std::to_string(NextHarnessNumber()));
        std::filesystem::create_directories(dir);
        tk.exeDir = dir.string() + "/";
        game = std::make_unique<Game>(tk);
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
