#pragma once

// The sprites' mask and image rows, copied out of the sheet once, row after row into one block:
// a sprite then draws from a few consecutive cache lines instead of two columns of the sheet,
// 1 KiB apart a row. The block follows the sheet it was copied from and is dropped with it.

#include "gfx/image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace varo {

class SpriteRows {
  public:
    // Each row of the sprite as its w mask pixels followed by its w image pixels, copied from
    // the sheet the first time it is asked for; null when no more sprites fit.
    const std::uint32_t* Find(const Image& sheet, int w, int h, int imageX, int imageY, int maskX,
                              int maskY);
    // Forgets every copy: the sheet was replaced or changed.
    void Clear();
    std::size_t Bytes() const { return 4 * rows_.size(); }
    const std::uint32_t* Data() const { return rows_.data(); }

  private:
    struct Slot {
        std::int16_t imageX = -1, imageY = 0, maskX = 0, maskY = 0, w = 0, h = 0;
        std::uint32_t at = 0;
    };
    // The game draws 22 different sprites.
    std::array<Slot, 64> slots_{};
    std::vector<std::uint32_t> rows_;
    // The sheet the copies came from, a second guard beside Clear for a sheet that was moved in.
    const std::uint32_t* from_ = nullptr;
    std::size_t fromSize_ = 0;
};

} // namespace varo
