#include "gfx/web/canvas_picture.h"

#include <cstring>

namespace varo {

void ToCanvasOrder(const std::uint32_t* src, std::uint32_t* dst, int n) {
    // Four pixels a step: one byte shuffle and an OR (with -msimd128, one i8x16.shuffle).
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    using Lanes4 = std::uint32_t __attribute__((vector_size(16)));
    const Lanes4 opaque = Lanes4{} + 0xFF000000u;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Bytes16 v;
        std::memcpy(&v, src + i, 16);
        v = __builtin_shufflevector(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        Lanes4 out = reinterpret_cast<Lanes4>(v) | opaque;
        std::memcpy(dst + i, &out, 16);
    }
    for (; i < n; ++i) {
        std::uint32_t p = src[i];
        dst[i] = 0xFF000000u | (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
    }
}

CanvasPicture::CanvasPicture()
    : px_(static_cast<std::size_t>(kWindowWidth) * kWindowHeight, 0xFF000000u) {}

CanvasRect CanvasPicture::Update(const WindowFrame& frame) {
    constexpr int kPanelWidth = kWindowWidth - kPanelLeft;
    if (frame.composed) {
        // Whole pictures come at the window picture's size, or not at all.
        if (frame.bar->w != kWindowWidth || frame.bar->h != kWindowHeight) return {};
        ToCanvasOrder(frame.bar->px.data(), px_.data(), kWindowWidth * kWindowHeight);
        // A drop-down leaves its pixels over the panel; the frame after it takes everything.
        all_ = true;
        return {0, 0, kWindowWidth, kWindowHeight};
    }
    const bool all = all_;
    const bool bar = all || frame.barChanged;
    const bool panel = all || frame.panelChanged;
    if (bar) ToCanvasOrder(frame.bar->px.data(), px_.data(), kWindowWidth * kMenuBarHeight);
    // Below the playfield's last line the client area is black left of the panel: it changes
    // only with everything.
    const int bottom = kMenuBarHeight + (all ? kClientHeight : kPlayfieldRows);
    for (int y = kMenuBarHeight; y < bottom; ++y)
        ToCanvasOrder(PlayfieldRow(frame, y), at(0, y), kPanelLeft);
    if (panel)
        for (int y = kMenuBarHeight; y < kWindowHeight; ++y)
            ToCanvasOrder(frame.panel->row(y - kMenuBarHeight), at(kPanelLeft, y), kPanelWidth);
    all_ = false;
    // One rectangle around them: the canvas takes one put a frame. The menu bar is rarely new
    // (a hover over it), and then the panel beside the playfield goes again with it.
    const int top = bar ? 0 : kMenuBarHeight;
    return {0, top, bar || panel ? kWindowWidth : kPanelLeft,
            (panel ? kWindowHeight : bottom) - top};
}

} // namespace varo
