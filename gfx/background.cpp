#include "gfx/background.h"

#include "gfx/bitblt.h"

namespace varo {

void DrawMapRow(Image& ring, int line, std::span<const std::uint8_t, 16> codes,
                const Image& tiles) {
    for (int c = 0; c < 16; ++c) {
        std::uint8_t code = codes[c];
        BitBlt(ring, 16 * c, line, 16, 16, tiles, 16 * (code & 15), 16 * (code >> 4), Rop::SrcCopy);
    }
}

void ShowRing(Image& display, const Image& ring, int scrollY, bool inverted) {
    // Each band is one block of whole rows: one memcpy, or one pass of inversion.
    const Rop rop = inverted ? Rop::NotSrcCopy : Rop::SrcCopy;
    if (scrollY > 16) {
        int top = kRingLines - scrollY;
        BitBlt(display, 0, 0, 256, top, ring, 0, scrollY, rop);
        BitBlt(display, 0, top, 256, scrollY - 16, ring, 0, 0, rop);
    } else {
        BitBlt(display, 0, 0, 256, 320, ring, 0, scrollY, rop);
    }
}

} // namespace varo
