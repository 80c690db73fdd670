// The window icon that start-up sets is the picture of the installed desktop icon.

#include "harness.h"

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using varo::test::Harness;

namespace varo {
namespace {

// Asks libpng for 8-bit RGBA whatever the file itself holds, then packs each pixel as 0xAARRGGBB:
// the bytes 10 20 30 FF become 0xFF102030. A file that cannot be opened or decoded gives nullopt.
std::optional<IconImage> readArgbPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    // The size follows from the format set just above, so it can only be worked out after it. The
    // read below passes a row stride of 0, which means rows without padding.
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    IconImage out{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.argb.push_back(std::uint32_t(rgba[i + 3]) << 24 | std::uint32_t(rgba[i]) << 16 |
                           std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return out;
}

TEST(WindowIcon, StartUpSetsTheInstalledIconsPicture) {
    Harness h;
    const IconImage& icon = h.tk.icon;
    ASSERT_EQ(icon.w, 64);
    ASSERT_EQ(icon.h, 64);
    ASSERT_EQ(icon.argb.size(), 64u * 64u);
    // The ship is drawn on a transparent background.
    int opaque = 0;
    for (std::uint32_t px : icon.argb) {
        EXPECT_TRUE(px >> 24 == 0 || px >> 24 == 255) << std::hex << px;
        opaque += px >> 24 == 255;
    }
    EXPECT_GT(opaque, 64 * 64 / 8);
    EXPECT_LT(opaque, 64 * 64);
    EXPECT_EQ(icon.argb.front(), 0u);

    std::string installed = VARO_BINARY_DIR "/icons/varo-64.png";
    // The checks above need no file and still count when the icon was not built; only the
    // comparison is skipped.
    if (!std::filesystem::exists(installed)) GTEST_SKIP() << installed << " is not built";
    std::optional<IconImage> file = readArgbPng(installed);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->w, icon.w);
    ASSERT_EQ(file->h, icon.h);
    // The size checks keep the index inside both pictures. The first difference ends the test.
    for (std::size_t i = 0; i < icon.argb.size(); ++i)
        ASSERT_EQ(icon.argb[i], file->argb[i]) << "pixel " << i % 64 << ", " << i / 64;
}

} // namespace
} // namespace varo
