#pragma once

#include <cstdint>

namespace varo {

// The game's uniform generator: values 0 <= r < 1 on a 2^-24 grid, like a single-precision
// generator of old. Rnd(-k) reseeds so that what follows depends only on k; Rnd(0) repeats.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    float last = 0.0f;
    std::uint64_t draws = 0; // values produced so far, for checking the order of draws

    void SeedFromTimeOfDay();
    float Next();
    float Rnd(float arg = 1.0f);
};

// v converted to the nearest integer, halves to the even neighbour.
int Near(double v);
// The largest integer not above v.
int Floor(double v);

} // namespace varo
