#pragma once

// The fixed tables' first-free-slot rule.

#include <array>
#include <cstddef>

namespace varo {

// The first slot whose state is 0, or nullptr when the table is full.
template <class Rec, std::size_t N> Rec* FirstFreeSlot(std::array<Rec, N>& table) {
    for (Rec& r : table)
        if (r.state == 0) return &r;
    return nullptr;
}

} // namespace varo
