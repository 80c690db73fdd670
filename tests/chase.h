#pragma once

// Where a scripted player flies to be hit: just below the nearest live craft, where its shots
// come thickest. The ship's own place when there is none.

#include "game/game.h"

#include <cstdlib>

namespace varo::test {

struct Spot {
    int x, y;
};

inline Spot ChaseTarget(const Game& g) {
    Spot to{g.PlayerX, g.PlayerY};
    int best = 1 << 30;
    for (const auto* table : {&g.Scouts, &g.Raiders})
        for (const CraftRec& c : *table) {
            int d = std::abs(c.x - g.PlayerX) + std::abs(c.y + 40 - g.PlayerY);
            if (c.state == 1 && c.y > 0 && d < best) {
                best = d;
                to = {c.x, c.y + 40};
            }
        }
    return to;
}

} // namespace varo::test
