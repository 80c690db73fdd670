#include "game/score_text.h"

#include <cstdio>

namespace varo {

std::string ScoreText(std::int32_t value) {
    char buf[16];
    long long v = value;
    // The sign stands before the five digits, as the "00000" pattern writes it.
    std::snprintf(buf, sizeof buf, "%s%05lld", v < 0 ? "-" : "", v < 0 ? -v : v);
    return buf;
}

} // namespace varo
