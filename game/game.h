#pragma once

// The program-wide state in one plain struct, so that a test can start from a fresh one.

#include "game/loop_services.h"
#include "game/random.h"
#include "gfx/form.h"
#include "gfx/toolkit.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace varo {

struct ShotRec {
    std::int16_t x = 0, y = 0, dx = 0, dy = 0, n = 0;
    std::uint8_t state = 0; // 0 free, 1 flying
};

struct CraftRec {
    std::int16_t x = 0, y = 0, dx = 0, dy = 0, hp = 0, frame = 0;
    std::uint8_t state = 0; // 0 free, 1 alive, 2 exploding
};

constexpr int kMapRows = 102;
constexpr int kMapCols = 16;

struct Game {
    explicit Game(Toolkit& toolkit) : tk(&toolkit) {}

    Toolkit* tk;
    LoopServices* loop = nullptr; // the pump, the stick and the frame clock, which app/ provides
    Form1 form;
    Random rng;

    std::array<ShotRec, 21> Shots{};
    std::array<ShotRec, 51> EnemyShots{};
    std::array<CraftRec, 11> Scouts{};
    std::array<CraftRec, 11> Raiders{};

    std::int16_t GameMode = 0;
    std::int16_t WaitMs = 30;
    std::int16_t EnemyFireOdds = 50;
    std::int16_t ReplaySeed = 0;
    std::uint32_t LastFrameTime = 0;
    std::uint32_t FrameCount = 0;
    std::uint32_t RateTime = 0;

    bool UpHeld = false, DownHeld = false, LeftHeld = false, RightHeld = false, FireHeld = false;
    std::int16_t FireCooldown = 0;

    int PlayerX = 112, PlayerY = 288;
    int PlayerDX = 0, PlayerDY = 0;
    int PlayerFrame = 0;

    std::int32_t Score = 0;
    std::int32_t HiScore = 1000;
    std::int32_t Life = 3;
    std::int32_t Power = 10;

    bool FlashOn = false;
    std::int16_t FlashCount = 0;

    std::int32_t ScrollY = 16, RowY = 0, MapRow = 0;
    std::array<std::array<std::uint8_t, kMapCols>, kMapRows> MapCells{};
    std::span<const std::uint8_t> SoundBytes;

    std::uint32_t JoyId = 0;
    std::int32_t JoyCenterX = 0, JoyCenterY = 0;

    // Bookkeeping of the program around the game, not game state.
    std::string SettingsPath;         // VARO.INI, where the exit path saves it
    std::string SettingsReadPath;     // where start-up read it, when that is elsewhere
    std::string SettingsOtherPath;    // another copy of it, whose high score counts too
    std::int32_t SavedHiScore = 1000; // the high score VARO.INI holds as far as this run knows
    bool JoyLost = false;             // the stick in use was unplugged
};

} // namespace varo
