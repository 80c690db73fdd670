#include "gfx/joy_axis.h"

#include <algorithm>

namespace varo {

namespace {

// About 8% of full deflection: sticks rarely rest exactly at the centre, and the game has no
// dead zone of its own, so the ship would drift.
constexpr int kDeadZone = 2621;

// How far from a direction (in hundredths of a degree) the hat still points that way: the
// diagonals between two directions count for both.
constexpr std::uint32_t kPovReach = 6750;

bool povPoints(std::uint32_t pov, std::uint32_t towards) {
    std::uint32_t d = (pov + 36000 - towards) % 36000;
    return std::min(d, 36000 - d) < kPovReach;
}

} // namespace

void SteerWithPov(std::uint32_t pov, std::int16_t& x, std::int16_t& y) {
    if (pov >= 36000) return; // centred, or no reading
    if (povPoints(pov, 0)) y = -32768;
    if (povPoints(pov, 18000)) y = 32767;
    if (povPoints(pov, 27000)) x = -32768;
    if (povPoints(pov, 9000)) x = 32767;
}

std::uint32_t JoyAxisPosition(std::int16_t value) {
    if (value >= -kDeadZone && value <= kDeadZone) return 32767;
    return static_cast<std::uint32_t>(static_cast<int>(value) + 32768);
}

std::int16_t JoyAxisFromRange(std::uint32_t raw, std::uint32_t min, std::uint32_t max) {
    if (max <= min) return 0;
    std::int64_t span = static_cast<std::int64_t>(max) - min;
    std::int64_t at = std::clamp<std::int64_t>(static_cast<std::int64_t>(raw) - min, 0, span);
    return static_cast<std::int16_t>(at * 65535 / span - 32768);
}

} // namespace varo
