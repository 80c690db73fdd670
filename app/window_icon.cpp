#include "app/window_icon.h"

namespace varo {

namespace {

// The ship's level frame and, 32 lines below it, its mask (white where the background shows).
constexpr int kShipX = 96;
constexpr int kShipY = 0;
constexpr int kMaskY = 32;
constexpr int kShipSize = 32;

} // namespace

IconImage ShipIcon(const Image& sheet, int size) {
    IconImage icon;
    if (size <= 0 || sheet.w < kShipX + kShipSize || sheet.h < kMaskY + kShipSize) return icon;
    icon.w = icon.h = size;
    icon.argb.reserve(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sx = kShipX + x * kShipSize / size;
            int sy = y * kShipSize / size;
            bool clear = sheet.at(sx, kMaskY + sy) == kWhite;
            icon.argb.push_back(clear ? 0u : 0xFF000000u | sheet.at(sx, kShipY + sy));
        }
    }
    return icon;
}

} // namespace varo
