#pragma once

#include "gfx/image.h"

namespace varo {

// The raster operations the game uses, named as the original platform names them.
enum class Rop {
    SrcCopy,    // d = s
    SrcAnd,     // d = d & s
    SrcPaint,   // d = d | s
    MergePaint, // d = ~s | d
    NotSrcCopy, // d = ~s
};

// Copies the w x h block at (sx, sy) of src onto dst at (x, y), clipped to both pictures.
// src and dst may be the same picture when the two blocks coincide (in-place inversion).
void BitBlt(Image& dst, int x, int y, int w, int h, const Image& src, int sx, int sy, Rop rop);

} // namespace varo
