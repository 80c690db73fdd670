#include "gfx/bitblt.h"

#include "gfx/clones.h"

#include <algorithm>
#include <cstring>

namespace varo {

void Image::resize(int width, int height, std::uint32_t fill) {
    w = width;
    h = height;
    px.assign(static_cast<std::size_t>(width) * height, fill);
}

namespace {

template <class Op>
void blendRows(Image& dst, int x, int y, int w, int h, const Image& src, int sx, int sy, Op op) {
    for (int j = 0; j < h; ++j) {
        std::uint32_t* __restrict d = dst.row(y + j) + x;
        const std::uint32_t* __restrict s = src.row(sy + j) + sx;
        for (int i = 0; i < w; ++i) d[i] = op(d[i], s[i]) & 0xFFFFFFu;
    }
}

} // namespace

VARO_AVX2_CLONES
void BitBlt(Image& dst, int x, int y, int w, int h, const Image& src, int sx, int sy, Rop rop) {
    // Clip against the source, then the destination, moving both corners together so that
    // a clipped sprite is cut, never shifted.
    auto clipAxis = [](int& d, int& s, int& len, int srcLen, int dstLen) {
        if (s < 0) {
            d -= s;
            len += s;
            s = 0;
        }
        if (d < 0) {
            s -= d;
            len += d;
            d = 0;
        }
        len = std::min({len, srcLen - s, dstLen - d});
    };
    clipAxis(x, sx, w, src.w, dst.w);
    clipAxis(y, sy, h, src.h, dst.h);
    if (w <= 0 || h <= 0) return;

    if (&dst == &src && x == sx && y == sy && rop == Rop::NotSrcCopy) {
        // In place, as the damage flash inverts the playfield: a loop of its own, since the
        // general one cannot be vectorised when source and destination may overlap.
        for (int j = 0; j < h; ++j) {
            std::uint32_t* d = dst.row(y + j) + x;
            for (int i = 0; i < w; ++i) d[i] = ~d[i] & 0xFFFFFFu;
        }
        return;
    }
    // Overlapping blocks of one picture are only used in place; copy anything else first.
    if (&dst == &src && (x != sx || y != sy)) {
        Image tmp(w, h);
        BitBlt(tmp, 0, 0, w, h, src, sx, sy, Rop::SrcCopy);
        BitBlt(dst, x, y, w, h, tmp, 0, 0, rop);
        return;
    }

    switch (rop) {
    case Rop::SrcCopy:
        if (w == dst.w && w == src.w) {
            // Whole rows of both: one block, as the background's bands are copied.
            std::memcpy(dst.row(y), src.row(sy), static_cast<std::size_t>(w) * h * 4);
            break;
        }
        for (int j = 0; j < h; ++j) std::copy_n(src.row(sy + j) + sx, w, dst.row(y + j) + x);
        break;
    case Rop::SrcAnd:
        blendRows(dst, x, y, w, h, src, sx, sy, [](auto d, auto s) { return d & s; });
        break;
    case Rop::SrcPaint:
        blendRows(dst, x, y, w, h, src, sx, sy, [](auto d, auto s) { return d | s; });
        break;
    case Rop::MergePaint:
        blendRows(dst, x, y, w, h, src, sx, sy, [](auto d, auto s) { return ~s | d; });
        break;
    case Rop::NotSrcCopy:
        blendRows(dst, x, y, w, h, src, sx, sy, [](auto, auto s) { return ~s; });
        break;
    }
}

} // namespace varo
