#include "gfx/joy_axis.h"

#include <algorithm>

namespace varo {

namespace {

// About 8% of full deflection: sticks rarely rest exactly at the centre, and the game has no
// dead zone of its own, so the ship would drift.
constexpr int kDeadZone = 2621;

} // namespace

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
