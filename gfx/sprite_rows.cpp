/*
 * Copies sprite blocks out of the sheet on first request and finds them again through an
 * open-addressed table keyed by position and size. DrawMasked reads the sheet directly when the
 * table is full.
 */
#include "gfx/sprite_rows.h"

namespace varo {

void SpriteRows::Clear() {
    slots_.fill(Slot{});
    rows_.clear();
    from_ = nullptr;
    fromSize_ = 0;
}

const std::uint32_t* SpriteRows::Find(const Image& sheet, int w, int h, int imageX, int imageY,
                                      int maskX, int maskY) {
    if (from_ != sheet.px.data() || fromSize_ != sheet.px.size()) {
        Clear();
        from_ = sheet.px.data();
        fromSize_ = sheet.px.size();
    }
    const std::size_t n = slots_.size();
    std::size_t i = static_cast<std::size_t>(imageX * 7 + imageY * 13) % n;
    for (std::size_t probe = 0; probe < n; ++probe, i = (i + 1) % n) {
        Slot& s = slots_[i];
        // Slots are emptied only all together in Clear, so a free one proves the sprite is not
        // stored; imageX must therefore not be negative.
        if (s.imageX < 0) {
            s = Slot{static_cast<std::int16_t>(imageX),
                     static_cast<std::int16_t>(imageY),
                     static_cast<std::int16_t>(maskX),
                     static_cast<std::int16_t>(maskY),
                     static_cast<std::int16_t>(w),
                     static_cast<std::int16_t>(h),
                     static_cast<std::uint32_t>(rows_.size())};
            for (int r = 0; r < h; ++r) {
                const std::uint32_t* m = sheet.row(maskY + r) + maskX;
                const std::uint32_t* p = sheet.row(imageY + r) + imageX;
                rows_.insert(rows_.end(), m, m + w);
                rows_.insert(rows_.end(), p, p + w);
            }
            // Valid until the next Find or Clear, since growing rows_ may move the block; slots
            // hold offsets for that reason.
            return rows_.data() + s.at;
        }
        if (s.imageX == imageX && s.imageY == imageY && s.maskX == maskX && s.maskY == maskY &&
            s.w == w && s.h == h)
            return rows_.data() + s.at;
    }
    return nullptr;
}

} // namespace varo
