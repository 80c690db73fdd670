#pragma once

// The stick's axes as joyGetPosEx reports them, whichever driver reads the hardware.

#include <cstdint>

namespace varo {

// A signed axis value (-32768..32767) as a driver's 0..65535 position; a stick near the centre
// reads exactly 32767, as it does behind a calibrated driver.
std::uint32_t JoyAxisPosition(std::int16_t value);

// A raw reading between the driver's reported minimum and maximum as the signed value above.
std::int16_t JoyAxisFromRange(std::uint32_t raw, std::uint32_t min, std::uint32_t max);

// A point-of-view hat as joyGetPosEx reports it, in hundredths of a degree clockwise from
// forward (65535 when centred), steers the signed axes to their ends as a D-pad does; the
// diagonals steer both. A centred hat leaves the stick's own values.
void SteerWithPov(std::uint32_t pov, std::int16_t& x, std::int16_t& y);

} // namespace varo
