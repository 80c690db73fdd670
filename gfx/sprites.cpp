#include "gfx/sprites.h"

#include "gfx/bitblt.h"
#include "gfx/clones.h"

#include <algorithm>

namespace varo {

namespace {

// (d AND mask) OR image over n pixels.
inline void maskRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict m,
                    const std::uint32_t* __restrict i, int n) {
    for (int k = 0; k < n; ++k) d[k] = (d[k] & m[k]) | i[k];
}

// The sheet's sprites are 32, 16, 10 and 3 pixels wide: rows of a length known at compile
// time unroll into whole vectors with no loop around them.
// Rows packed as w mask pixels, then w image pixels.
template <int N>
void maskPackedRows(Image& dst, int x, int y0, int y1, int y, const std::uint32_t* rows) {
    for (int dy = y0; dy < y1; ++dy) {
        const std::uint32_t* r = rows + 2 * N * (dy - y);
        maskRow(dst.row(dy) + x, r, r + N, N);
    }
}

template <int N>
void maskRows(Image& dst, int x, int y0, int y1, int y, const Image& sheet, int imageX, int imageY,
              int maskX, int maskY) {
    for (int dy = y0; dy < y1; ++dy)
        maskRow(dst.row(dy) + x, sheet.row(maskY + dy - y) + maskX,
                sheet.row(imageY + dy - y) + imageX, N);
}

} // namespace

void SetSpriteSheet(Form1& f, Image sheet) {
    f.ChrPic = std::move(sheet);
    f.spriteRows.Clear();
}

VARO_AVX2_CLONES
void DrawMasked(Form1& f, int x, int y, int w, int h, int imageX, int imageY, int maskX,
                int maskY) {
    const Image& sheet = f.ChrPic;
    Image& dst = f.Display;
    // Both blocks lie inside the sheet for every sprite the game draws; anything else takes
    // the general two-pass path with its full clipping.
    bool inSheet = imageX >= 0 && imageY >= 0 && maskX >= 0 && maskY >= 0 &&
                   std::max(imageX, maskX) + w <= sheet.w && std::max(imageY, maskY) + h <= sheet.h;
    if (!inSheet) {
        BitBlt(dst, x, y, w, h, sheet, maskX, maskY, Rop::SrcAnd);
        BitBlt(dst, x, y, w, h, sheet, imageX, imageY, Rop::SrcPaint);
        return;
    }
    // One pass of (d AND mask) OR image, the same result as the two passes, clipped to Display.
    int x0 = std::max(x, 0), x1 = std::min(x + w, dst.w);
    int y0 = std::max(y, 0), y1 = std::min(y + h, dst.h);
    bool sheetWidth = w == 32 || w == 16 || w == 10 || w == 3;
    if (x0 == x && x1 == x + w && sheetWidth) {
        if (const std::uint32_t* rows =
                f.spriteRows.Find(sheet, w, h, imageX, imageY, maskX, maskY)) {
            switch (w) {
            case 32: return maskPackedRows<32>(dst, x, y0, y1, y, rows);
            case 16: return maskPackedRows<16>(dst, x, y0, y1, y, rows);
            case 10: return maskPackedRows<10>(dst, x, y0, y1, y, rows);
            case 3: return maskPackedRows<3>(dst, x, y0, y1, y, rows);
            default: break;
            }
        }
        switch (w) {
        case 32: return maskRows<32>(dst, x, y0, y1, y, sheet, imageX, imageY, maskX, maskY);
        case 16: return maskRows<16>(dst, x, y0, y1, y, sheet, imageX, imageY, maskX, maskY);
        case 10: return maskRows<10>(dst, x, y0, y1, y, sheet, imageX, imageY, maskX, maskY);
        case 3: return maskRows<3>(dst, x, y0, y1, y, sheet, imageX, imageY, maskX, maskY);
        default: break;
        }
    }
    for (int dy = y0; dy < y1; ++dy)
        maskRow(dst.row(dy) + x0, sheet.row(maskY + dy - y) + maskX + (x0 - x),
                sheet.row(imageY + dy - y) + imageX + (x0 - x), x1 - x0);
}

void DrawSilhouette(Form1& f, int x, int y, int w, int h, int maskX, int maskY) {
    BitBlt(f.Display, x, y, w, h, f.ChrPic, maskX, maskY, Rop::MergePaint);
}

void InvertPlayfield(Form1& f) {
    BitBlt(f.Display, 0, 0, 256, 320, f.Display, 0, 0, Rop::NotSrcCopy);
}

} // namespace varo
