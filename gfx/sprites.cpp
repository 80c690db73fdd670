#include "gfx/sprites.h"

#include "gfx/bitblt.h"

#include <algorithm>

namespace varo {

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
    for (int dy = y0; dy < y1; ++dy) {
        std::uint32_t* d = dst.row(dy);
        const std::uint32_t* m = sheet.row(maskY + dy - y) + maskX + (x0 - x);
        const std::uint32_t* i = sheet.row(imageY + dy - y) + imageX + (x0 - x);
        std::uint32_t* out = d + x0;
        for (int k = 0; k < x1 - x0; ++k) out[k] = (out[k] & m[k]) | i[k];
    }
}

void DrawSilhouette(Form1& f, int x, int y, int w, int h, int maskX, int maskY) {
    BitBlt(f.Display, x, y, w, h, f.ChrPic, maskX, maskY, Rop::MergePaint);
}

void InvertPlayfield(Form1& f) {
    BitBlt(f.Display, 0, 0, 256, 320, f.Display, 0, 0, Rop::NotSrcCopy);
}

} // namespace varo
