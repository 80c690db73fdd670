#pragma once

// A fresh game on the headless toolkit, loaded as start-up loads it but with a fixed seed and
// settings that live in a file of the test's own.

#include "app/startup.h"
#include "game/game.h"
#include "gfx/headless.h"

#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>

namespace varo::test {

struct Harness {
    HeadlessToolkit tk;
    std::unique_ptr<Game> game;
    std::filesystem::path dir;

    explicit Harness(HeadlessToolkit::TextFn text = {}) : tk(std::move(text)) {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("varo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        tk.exeDir = dir.string() + "/";
        game = std::make_unique<Game>(tk);
        game->SettingsPath = (dir / "VARO.INI").string();
        StartUp(*game);
        // Start-up seeds from the time of day; tests replay the fixed sequence instead.
        game->ReplaySeed = 1;
        game->rng.Rnd(-1);
    }
    ~Harness() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Game& g() { return *game; }
};

} // namespace varo::test
