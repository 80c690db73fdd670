#include "gfx/background.h"

#include "gfx/bitblt.h"
#include "gfx/sprites.h"

namespace varo {

namespace {

constexpr int kRingLines = 336;

void drawMapRow(Game& g, int row, int bufferLine) {
    Form1& f = g.form;
    for (int c = 0; c < kMapCols; ++c) {
        std::uint8_t code = g.MapCells[row][c];
        BitBlt(f.MapSc, 16 * c, bufferLine, 16, 16, f.MapPic, 16 * (code & 15), 16 * (code >> 4),
               Rop::SrcCopy);
    }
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
    Form1& f = g.form;
    if (g.ScrollY > 16) {
        int top = kRingLines - g.ScrollY;
        BitBlt(f.Display, 0, 0, 256, top, f.MapSc, 0, g.ScrollY, Rop::SrcCopy);
        BitBlt(f.Display, 0, top, 256, g.ScrollY - 16, f.MapSc, 0, 0, Rop::SrcCopy);
    } else {
        BitBlt(f.Display, 0, 0, 256, 320, f.MapSc, 0, g.ScrollY, Rop::SrcCopy);
    }

    if (--g.ScrollY < 0) g.ScrollY = kRingLines - 1;
    if (--g.RowY < 0) g.RowY = kRingLines - 1;

    if (g.ScrollY % 16 == 0) {
        drawMapRow(g, g.MapRow, g.RowY);
        g.MapRow = g.MapRow == 100 ? 0 : g.MapRow + 1;
    }

    if (g.FlashOn) {
        InvertPlayfield(f);
        if (++g.FlashCount > 5) g.FlashOn = false;
    } else {
        g.FlashCount = 0;
    }
}

} // namespace varo
