/*
 * Wraps libpng's one-call writer so that it returns the PNG as a byte vector. Bad dimensions and
 * libpng failures both end in an exception, so a returned vector is a whole picture.
 */
#include "tools/png/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace varo {

std::vector<std::uint8_t> EncodePng(int w, int h, int channels,
                                    std::span<const std::uint8_t> pixels) {
    if (w <= 0 || h <= 0 || (channels != 3 && channels != 4) ||
        pixels.size() != static_cast<std::size_t>(w) * h * channels)
        throw std::runtime_error("EncodePng: pixels do not match " + std::to_string(w) + "x" +
                                 std::to_string(h) + "x" + std::to_string(channels));
    // libpng expects the structure zeroed before the version is set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // First ask for the size, then write into a buffer of that size.
    png_alloc_size_t size = 0;
    // A null buffer makes libpng report only the size; the row stride of 0 means tightly packed
    // rows.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        std::vector<std::uint8_t> out(size);
        if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
            // The second call sets size to the bytes written.
            out.resize(size);
            return out;
        }
    }
    const std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error("libpng: " + why);
}

} // namespace varo
