#include "app/clock.h"

#include <string>

namespace varo {

bool FrameGate(Game& g) {
    // Unsigned subtraction keeps the test right across the 49-day wrap of the clock.
    std::uint32_t elapsed = g.tk->TimeGetTime() - g.LastFrameTime;
    if (static_cast<std::int64_t>(elapsed) < g.WaitMs) return false;
    g.LastFrameTime = g.tk->TimeGetTime();
    g.FrameCount += 1;
    return true;
}

void ShowRate(Game& g) {
    if (g.tk->TimeGetTime() - g.RateTime > 1000) {
        g.RateTime = g.tk->TimeGetTime();
        SetFormCaption(g.form, *g.tk, "V ARO  fps:" + std::to_string(g.FrameCount));
        g.FrameCount = 0;
    }
}

} // namespace varo
