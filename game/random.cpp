/*
 * Produces the game's random numbers by stepping a 64-bit counter and scrambling it, and holds the
 * two roundings that turn them into whole numbers. The sequence depends on state alone, so
 * restoring state resumes it exactly.
 */
#include "game/random.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

namespace varo {

namespace {

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::uint32_t floatBits(float f) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<std::uint32_t>(f);
#else
    // The browser build's libc++ (Emscripten 3.1.6) has no std::bit_cast yet.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
#endif
}

} // namespace

void Random::SeedFromTimeOfDay() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    state = mix(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

float Random::Next() {
    state += 0x9E3779B97F4A7C15u;
    ++draws;
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
    // 16777216 and never 1.
    last = static_cast<float>(mix(state) >> 40) * (1.0f / 16777216.0f);
    return last;
}

float Random::Rnd(float arg) {
    if (arg == 0.0f) return last;
    if (arg < 0.0f) {
        state = mix(0xA5A5A5A5u ^ floatBits(arg));
    }
    return Next();
}

// Follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
int Near(double v) { return static_cast<int>(std::nearbyint(v)); }

// Rounds down below zero too: -0.5 gives -1, where a plain cast would give 0.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

} // namespace varo
