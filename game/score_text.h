#pragma once

// The score as the side panel shows it.

#include <cstdint>
#include <string>

namespace varo {

// A score with at least five digits, zero-padded on the left: "00005", "123456".
std::string ScoreText(std::int32_t value);

} // namespace varo
