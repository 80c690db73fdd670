#include "game/scroll.h"

#include "gfx/background.h"

namespace varo {

namespace {

void drawMapRow(Game& g, int row, int ringLine) {
    DrawMapRow(g.form.MapSc, ringLine, g.MapCells[row], g.form.MapPic);
}

} // namespace

void DecodeMap(Game& g, std::span<const std::uint8_t> map) {
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapCols; ++c) {
            std::size_t at = static_cast<std::size_t>(r) * kMapCols + c;
            g.MapCells[r][c] = at < map.size() ? map[at] : 0x01;
        }
}

void FillBackground(Game& g) {
    g.MapRow = 0;
    g.ScrollY = 16;
    g.RowY = 0;
    for (int j = 0; j <= 20; ++j) {
        drawMapRow(g, j, 16 * (20 - j));
        g.MapRow += 1;
    }
    ScrollMap(g);
}

void ScrollMap(Game& g) {
    // The flash inverts the playfield in the same pass that copies it from the ring; the new
    // tile row below goes into the ring, not the playfield, so the order makes no difference.
    ShowRing(g.form.Display, g.form.MapSc, g.ScrollY, g.FlashOn);

    if (--g.ScrollY < 0) g.ScrollY = kRingLines - 1;
    if (--g.RowY < 0) g.RowY = kRingLines - 1;

    if (g.ScrollY % 16 == 0) {
        drawMapRow(g, g.MapRow, g.RowY);
        g.MapRow = g.MapRow == 100 ? 0 : g.MapRow + 1;
    }

    if (g.FlashOn) {
        if (++g.FlashCount > 5) g.FlashOn = false;
    } else {
        g.FlashCount = 0;
    }
}

} // namespace varo
