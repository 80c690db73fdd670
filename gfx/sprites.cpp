#include "gfx/sprites.h"

#include "gfx/bitblt.h"

namespace varo {

void DrawMasked(Form1& f, int x, int y, int w, int h, int imageX, int imageY, int maskX,
                int maskY) {
    BitBlt(f.Display, x, y, w, h, f.ChrPic, maskX, maskY, Rop::SrcAnd);
    BitBlt(f.Display, x, y, w, h, f.ChrPic, imageX, imageY, Rop::SrcPaint);
}

void DrawSilhouette(Form1& f, int x, int y, int w, int h, int maskX, int maskY) {
    BitBlt(f.Display, x, y, w, h, f.ChrPic, maskX, maskY, Rop::MergePaint);
}

void InvertPlayfield(Form1& f) { BitBlt(f.Display, 0, 0, 256, 320, f.Display, 0, 0, Rop::NotSrcCopy); }

} // namespace varo
