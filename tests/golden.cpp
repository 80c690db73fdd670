/*
 * Loads and saves pictures as PNG through libpng's simplified API and compares a test's picture
 * with its stored fixture. The comparison first looks at the environment: in update mode it writes
 * the fixture and returns without comparing. Otherwise it reads the fixture, builds a reason for
 * the first kind of mismatch it finds, and saves the actual picture beside the build. Pixels pass
 * between the packed 32-bit values of Image and three bytes in the order red, green, blue.
 */
#include "golden.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace varo::test {

std::optional<Image> ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // Asking for RGB makes libpng convert other colour types, so the loop below can count on three
    // bytes a pixel. It must be set before PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    Image out(static_cast<int>(png.width), static_cast<int>(png.height));
    for (std::size_t i = 0; i < out.px.size(); ++i)
        out.px[i] = Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return out;
}

bool WritePng(const std::string& path, const Image& image) {
    std::vector<png_byte> rgb(image.px.size() * 3);
    for (std::size_t i = 0; i < image.px.size(); ++i) {
        // Red sits in bits 16 to 23, so 0x123456 becomes the bytes 0x12, 0x34, 0x56. The top byte
        // is dropped.
        rgb[3 * i] = static_cast<png_byte>(image.px[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(image.px[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(image.px[i]);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.w);
    png.height = static_cast<png_uint_32>(image.h);
    png.format = PNG_FORMAT_RGB;
    // The first 0 keeps the data as it is, and the second, the row stride, means rows packed
    // without gaps.
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         const std::string& updateHint) {
    namespace fs = std::filesystem;
    const fs::path fixture = fs::path(VARO_SOURCE_DIR) / "tests" / "fixtures" / (name + ".png");
    const char* update = std::getenv("VARO_UPDATE_GOLDEN");
    // Only the exact value 1 turns on rewriting; an empty value or "true" still compares.
    if (update && std::string(update) == "1") {
        fs::create_directories(fixture.parent_path());
        if (!WritePng(fixture.string(), actual))
            return ::testing::AssertionFailure() << "could not write " << fixture;
        return ::testing::AssertionSuccess() << "rewrote " << fixture;
    }

    std::optional<Image> golden = ReadPng(fixture.string());
    std::string why;
    if (!golden) {
        why = "missing or unreadable";
    } else if (golden->w != actual.w || golden->h != actual.h) {
        why = "size " + std::to_string(golden->w) + "x" + std::to_string(golden->h) + ", actual " +
              std::to_string(actual.w) + "x" + std::to_string(actual.h);
    } else {
        std::size_t differ = 0, first = 0;
        // The top byte is masked off because a PNG written here cannot carry it. The count goes up
        // for each differing pixel, while first is set only when it was still 0.
        for (std::size_t i = 0; i < actual.px.size(); ++i)
            if ((actual.px[i] & 0xFFFFFF) != (golden->px[i] & 0xFFFFFF) && differ++ == 0) first = i;
        if (differ == 0) return ::testing::AssertionSuccess();
        // Turns the index into a place: in a picture 256 wide, index 515 is (3, 2).
        why = std::to_string(differ) + " pixels differ, the first at (" +
              std::to_string(first % actual.w) + ", " + std::to_string(first / actual.w) + ")";
    }
    const fs::path out = fs::path(VARO_BINARY_DIR) / "golden-actual" / (name + ".png");
    fs::create_directories(out.parent_path());
    // A failed save only changes the message; the result is a failure either way.
    bool saved = WritePng(out.string(), actual);
    return ::testing::AssertionFailure()
           << "golden image " << fixture << ": " << why << ".\n"
           << (saved ? "The actual picture is in " + out.string()
                     : "Could not save the actual picture")
           << ".\nIf the change is intended (new art, say), regenerate the fixture with:\n  "
           << updateHint;
}

} // namespace varo::test
