// Cuts the player ship out of the generated sprite sheet and writes it as square RGBA PNG icons,
// so the desktop icon is the game's own art rather than a drawing kept apart from it.
//
//   make_icon SHEET.bmp OUT_DIR SIZE...   writes OUT_DIR/varo-SIZE.png for each SIZE

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The ship's level image (flicker phase 0) and its mask, in top-down sheet coordinates.
constexpr int kShipX = 96;
// The mask has the same x as the picture and sits directly below it in the sheet.
constexpr int kShipY = 0;
constexpr int kMaskY = 32;
constexpr int kShipSize = 32;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Bitmap {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // top-down rows
    // Unchecked; main makes sure the sheet covers the ship and its mask before shipIcon reads it.
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a little-endian number by starting at its highest byte: 36 04 gives 0x0436. The caller
// must know that at + bytes lies inside b.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// Uncompressed BI_RGB bitmaps of 1, 4, 8, 24 or 32 bits, either row order; returns an error or "".
std::string decodeBitmap(const std::vector<std::uint8_t>& b, Bitmap& out) {
    // 54 bytes are the 14-byte file header plus a 40-byte info header, so the fixed-offset reads
    // below stay inside the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return "not a BMP file";
    const std::uint32_t dataOffset = le(b, 10, 4);
    const std::uint32_t headerSize = le(b, 14, 4);
    if (headerSize < 40 || 14 + headerSize > b.size()) return "unsupported BMP header";
    const auto width = static_cast<std::int32_t>(le(b, 18, 4));
    // The height is signed: a negative value marks rows stored top-down.
    const auto rawHeight = static_cast<std::int32_t>(le(b, 22, 4));
    const std::uint32_t bpp = le(b, 28, 2);
    const std::uint32_t compression = le(b, 30, 4);
    if (compression != 0) return "compressed BMP files are not supported";
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return "unsupported bit depth";
    // The limits also keep the negation of rawHeight below from overflowing.
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536)
        return "bad BMP dimensions";
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    std::vector<Rgb> palette;
    if (bpp <= 8) {
        // A count of 0 means the full palette for the depth, such as 256 colours at 8 bits; larger
        // counts are cut to that.
        std::uint32_t count = le(b, 46, 4);
        if (count == 0 || count > (1u << bpp)) count = 1u << bpp;
        const std::size_t at = 14 + headerSize;
        if (at + 4ull * count > b.size()) return "palette runs past the end of the file";
        // Entries are stored blue, green, red and a spare byte, so the order is turned round.
        for (std::uint32_t i = 0; i < count; ++i)
            palette.push_back({b[at + 4 * i + 2], b[at + 4 * i + 1], b[at + 4 * i]});
    }

    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes and take 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (dataOffset > b.size() || stride * height > b.size() - dataOffset)
        return "pixel data is truncated";

    // Until here out is untouched. A bad palette index can still end the loop with out partly
    // filled, so use it only when the returned string is empty.
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height, Rgb{});
    for (int y = 0; y < height; ++y) {
        // Bottom-up files hold the last row first: at height 64, y = 0 reads stored row 63.
        const std::size_t row =
            dataOffset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            Rgb& px = out.pixels[static_cast<std::size_t>(y) * width + x];
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                // Packed pixels start at the high bits of a byte. At 4 bits, x = 2 takes the upper
                // half of byte 1 (shift 4) and x = 3 the lower half (shift 0).
                const unsigned index =
                    (b[row + bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // The file may declare fewer colours than the depth can index.
                if (index >= palette.size()) return "pixel refers past the palette";
                px = palette[index];
            } else {
                // At 32 bits the fourth byte is ignored.
                const std::size_t at = row + static_cast<std::size_t>(x) * (bpp / 8);
                px = {b[at + 2], b[at + 1], b[at]};
            }
        }
    }
    return "";
}

// Table-driven CRC-32 as PNG needs it. Passing an earlier result as crc continues it over more
// data, because the inversion on entry undoes the one on exit.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Works from the low bit up, which is why the polynomial appears in its reflected form
            // and the shifts go right.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing after each byte keeps both sums under 65521, so neither can overflow. Empty data gives
// 1.
std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts only the data, while the CRC covers type and data. So start is taken after the
// length is written; including those four bytes would make readers reject the chunk.
void putChunk(std::vector<std::uint8_t>& png, const char type[4],
              const std::vector<std::uint8_t>& data) {
    putBe32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBe32(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored deflate blocks: no compressor needed, and icons stay small enough.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    // The zlib header: deflate with a 32K window. The two bytes read as one big-endian number must
    // divide by 31, so they cannot be changed separately.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block a deflate stream must
    // have.
    do {
        // A stored block has a 16-bit length. A 256-pixel icon has 262400 raw bytes: four full
        // blocks and one of 260.
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + len == raw.size();
        // Bit 0 marks the last block and the two type bits are 0 for stored; the rest of the byte
        // is padding that aligns the length.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(len));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        // The length is repeated with its bits inverted, low byte first: 260 is written 04 01 FB
        // FE.
        z.push_back(static_cast<std::uint8_t>(~len));
        z.push_back(static_cast<std::uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
    } while (at < raw.size());
    // The checksum is of the raw bytes, not the blocks, and is big-endian unlike the block
    // lengths.
    putBe32(z, adler32(raw));
    return z;
}

std::vector<std::uint8_t> encodePng(int size, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    putBe32(ihdr, static_cast<std::uint32_t>(size));
    putBe32(ihdr, static_cast<std::uint32_t>(size));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    putChunk(png, "IHDR", ihdr);
    // Each row gets a filter byte in front, so raw holds size * (1 + 4 * size) bytes.
    std::vector<std::uint8_t> raw;
    const std::size_t rowBytes = static_cast<std::size_t>(size) * 4;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> shipIcon(const Bitmap& sheet, int size) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Nearest-pixel scaling: at size 48, x = 47 reads ship column 31; at size 16 every
            // second pixel is read.
            const int sx = x * kShipSize / size, sy = y * kShipSize / size;
            const Rgb mask = sheet.at(kShipX + sx, kMaskY + sy);
            // Light mask pixels are background and dark ones are ship: white sums to 765 and turns
            // transparent, black sums to 0 and stays opaque.
            const bool transparent = mask.r + mask.g + mask.b >= 3 * 128;
            const Rgb c = transparent ? Rgb{} : sheet.at(kShipX + sx, kShipY + sy);
            rgba.insert(rgba.end(),
                        {c.r, c.g, c.b, static_cast<std::uint8_t>(transparent ? 0 : 255)});
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SHEET.bmp OUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_icon: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Bitmap sheet;
    if (std::string error = decodeBitmap(bytes, sheet); !error.empty()) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The sheet must be at least 128 by 64 pixels.
    if (sheet.width < kShipX + kShipSize || sheet.height < kMaskY + kShipSize) {
        std::fprintf(stderr, "make_icon: %s is too small to hold the ship\n", argv[1]);
        return 1;
    }

    const std::filesystem::path outDir = argv[2];
    std::error_code ec;
    // The result is not tested here: without the directory, the write below fails and is reported.
    std::filesystem::create_directories(outDir, ec);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        int size = 0;
        try {
            // Text without a number, or one too big for int, throws and leaves size at 0, which
            // the range test refuses.
            size = std::stoi(arg);
        } catch (...) {
        }
        // Converting back and comparing refuses forms such as 048, +48 and 48px, so the file name
        // carries the plain number.
        if (size < 1 || size > 1024 || std::to_string(size) != arg) {
            std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
            return 2;
        }
        const std::vector<std::uint8_t> png = encodePng(size, shipIcon(sheet, size));
        const std::filesystem::path target = outDir / ("varo-" + arg + ".png");
        // The picture is written under a temporary name first, so a failed write does not replace
        // an existing icon.
        const std::filesystem::path partial = outDir / ("varo-" + arg + ".png.part");
        {
            // The enclosing block closes the stream, and so flushes it, before the rename.
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()),
                      static_cast<std::streamsize>(png.size()));
            if (!out) {
                std::fprintf(stderr, "make_icon: cannot write %s\n", partial.c_str());
                return 1;
            }
        }
        std::filesystem::rename(partial, target, ec);
        if (ec) {
            std::fprintf(stderr, "make_icon: cannot write %s: %s\n", target.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    return 0;
}
