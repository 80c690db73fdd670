// Format and layout checks of the four built-in resources, read back through FindResource the
// way the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/resources.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian read: bytes 34 12 give 0x1234. The offset is not checked, so callers must first
// know that the span reaches past it. The unsigned result lets U32 shift the upper half by 16
// without overflowing a signed int.
std::uint32_t U16(Bytes b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(Bytes b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
std::int32_t S32(Bytes b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }
std::string Tag(Bytes b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// An 8-bit BMP read with nothing but its own headers.
struct Bmp {
    // A view, not a copy: the resource bytes must outlive the Bmp.
    Bytes file;
    int width = 0, height = 0;
    bool bottomUp = true;
    std::size_t pixels = 0, stride = 0, palette = 0, colours = 0;

    explicit Bmp(Bytes bytes) : file(bytes) {
        // Too short for both headers: width and height stay 0, which is what a test sees when the
        // resource is missing. Check the width before calling At, which does no bounds checks.
        if (file.size() < 54) return;
        width = S32(file, 18);
        height = std::abs(S32(file, 22));
        // The sign of the stored height gives the row order: positive means the last row comes
        // first in the file.
        bottomUp = S32(file, 22) > 0;
        pixels = U32(file, 10);
        // Rows are padded to a multiple of four bytes: a width of 157 gives a stride of 160, and
        // 160 stays 160.
        stride = (std::size_t(width) + 3) & ~std::size_t(3);
        palette = 14 + U32(file, 14);
        // A stored count of 0 stands for the full 256 entries of an 8-bit palette.
        colours = U32(file, 46) ? U32(file, 46) : 256;
    }
    Rgb At(int x, int y) const {
        // In a bottom-up sheet 160 pixels high, y = 0 is file row 159, so callers can count from
        // the top either way.
        std::size_t row = bottomUp ? std::size_t(height - 1 - y) : std::size_t(y);
        std::size_t index = file[pixels + row * stride + std::size_t(x)];
        std::size_t p = palette + 4 * index;
        // A palette entry is four bytes in the order blue, green, red, unused, hence the reversed
        // offsets.
        return {file[p + 2], file[p + 1], file[p]};
    }
};

// One expected sheet: its resource id, the side of its square in pixels, and a name used to label
// failures.
struct BitmapCase {
    int id;
    int size;
    const char* file;
};
constexpr BitmapCase kBitmaps[] = {{10, 160, "tiles.bmp"}, {11, 256, "sprites.bmp"}};

TEST(AssetBitmaps, HeadersDescribeAn8BitPalettedSheet) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.file);
        Bytes b = varo::FindResource("BITMAP", c.id);
        // The reads below use fixed header offsets, so a short or missing resource has to end the
        // test here.
        ASSERT_GE(b.size(), 54u);
        Bmp bmp(b);
        EXPECT_EQ(Tag(b, 0).substr(0, 2), "BM");
        EXPECT_EQ(U32(b, 2), b.size()); // bfSize
        EXPECT_EQ(U32(b, 14), 40u);     // BITMAPINFOHEADER
        EXPECT_EQ(bmp.width, c.size);
        EXPECT_EQ(bmp.height, c.size);
        EXPECT_EQ(U16(b, 26), 1u); // planes
        EXPECT_EQ(U16(b, 28), 8u); // bits per pixel
        EXPECT_EQ(U32(b, 30), 0u); // BI_RGB
        EXPECT_LE(bmp.colours, 256u);
        // The palette must end before the pixels start: with a 40-byte header and 256 colours that
        // is 54 + 1024 = 1078. The next check then asks for stride times height bytes from there,
        // so a 160-pixel sheet starting at 1078 needs at least 26678.
        EXPECT_GE(bmp.pixels, bmp.palette + 4 * bmp.colours);
        EXPECT_GE(b.size(), bmp.pixels + bmp.stride * std::size_t(bmp.height));
    }
}

// A sprite's place in the sheet: the top left corners of its first image and first mask, the frame
// size and count, and the distance in pixels from one frame to the next, to the right. The fifth
// player ship frame, f = 4, starts at x = 32 + 4 * 32 = 160. Sprites with one frame have a step of
// 0.
struct Region {
    const char* name;
    int imageX, imageY, maskX, maskY, w, h, frames, step;
};
constexpr Region kRegions[] = {
    {"player shot", 0, 0, 6, 0, 3, 16, 1, 0},       {"pod", 0, 32, 0, 48, 16, 16, 1, 0},
    {"player ship", 32, 0, 32, 32, 32, 32, 6, 32},  {"scout", 0, 64, 0, 96, 32, 32, 3, 32},
    {"raider", 96, 64, 96, 96, 32, 32, 2, 32},      {"enemy shot", 0, 128, 0, 138, 10, 10, 4, 10},
    {"explosion", 48, 128, 48, 160, 32, 32, 5, 32},
};

Bmp Sprites() { return Bmp(varo::FindResource("BITMAP", 11)); }

// Black in an image means transparent, so the mask must be pure white there and pure black
// elsewhere; any third colour in a mask counts as a mismatch. A sprite therefore cannot have a
// pure black pixel of its own.
TEST(AssetSprites, EveryMaskIsWhiteExactlyWhereItsImageIsBlack) {
    Bmp s = Sprites();
    ASSERT_EQ(s.width, 256);
    for (const Region& r : kRegions) {
        for (int f = 0; f < r.frames; ++f) {
            SCOPED_TRACE(std::string(r.name) + " frame " + std::to_string(f));
            int opaque = 0, mismatches = 0;
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) {
                    Rgb image = s.At(r.imageX + r.step * f + x, r.imageY + y);
                    Rgb mask = s.At(r.maskX + r.step * f + x, r.maskY + y);
                    bool transparent = image == kBlack;
                    opaque += !transparent;
                    mismatches += mask != (transparent ? kWhite : kBlack);
                }
            EXPECT_EQ(mismatches, 0);
            // An all-black image with an all-white mask would pass the mismatch check, so at least
            // one opaque pixel is required.
            EXPECT_GT(opaque, 0) << "an empty frame";
        }
    }
}

// Compares the images of each pair of frames once, so the six player ship frames make 15 pairs and
// a sprite with one frame makes none.
TEST(AssetSprites, AnimationFramesDiffer) {
    Bmp s = Sprites();
    for (const Region& r : kRegions)
        for (int a = 0; a + 1 < r.frames; ++a)
            for (int b = a + 1; b < r.frames; ++b) {
                bool same = true;
                for (int y = 0; y < r.h && same; ++y)
                    for (int x = 0; x < r.w && same; ++x)
                        same = s.At(r.imageX + r.step * a + x, r.imageY + y) ==
                               s.At(r.imageX + r.step * b + x, r.imageY + y);
                EXPECT_FALSE(same) << r.name << " frames " << a << " and " << b;
            }
}

TEST(AssetSprites, PlayerShotIsOpaqueOverNearlyItsWholeBox) {
    Bmp s = Sprites();
    // Depends on the player shot staying first in kRegions.
    const Region& shot = kRegions[0];
    int black = 0;
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x) black += s.At(shot.maskX + x, shot.maskY + y) == kBlack;
    // Black mask pixels are the opaque ones. Integer division makes the limit 3 * 16 * 9 / 10 = 43
    // of 48 pixels.
    EXPECT_GE(black, shot.w * shot.h * 9 / 10);
}

// Marks each pixel covered by an image or mask frame, then counts coloured pixels among the rest.
// A sprite added to the sheet needs an entry in kRegions or its pixels count as stray.
TEST(AssetSprites, SheetIsBlackOutsideTheRegions) {
    Bmp s = Sprites();
    std::vector<bool> used(256 * 256, false);
    for (const Region& r : kRegions)
        for (int f = 0; f < r.frames; ++f)
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) {
                    used[(r.imageY + y) * 256 + r.imageX + r.step * f + x] = true;
                    used[(r.maskY + y) * 256 + r.maskX + r.step * f + x] = true;
                }
    int stray = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) stray += !used[y * 256 + x] && s.At(x, y) != kBlack;
    EXPECT_EQ(stray, 0);
}

Bytes Map() { return varo::FindResource("MAP", 16); }
// The map is stored row by row, 16 one-byte tile codes to a row, so row 100 starts at byte 1600.
int Code(int row, int col) { return Map()[16 * row + col]; }

TEST(AssetMap, HoldsTheCourseThenFillerRows) {
    Bytes map = Map();
    // 8000 bytes are 500 rows. The course takes rows 0 to 100, and the 399 rows from byte 1616 on
    // must hold the filler code 0x01. Code does not check its index, so the size is settled first.
    ASSERT_EQ(map.size(), 8000u);
    const std::array<int, 16> row0 = {0x12, 0x12, 0x12, 0x12, 0x12, 0x13, 0x01, 0x01,
                                      0x01, 0x01, 0x01, 0x01, 0x22, 0x22, 0x14, 0x12};
    const std::array<int, 16> row100 = {0x12, 0x12, 0x12, 0x12, 0x12, 0x05, 0x02, 0x01,
                                        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x14};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(Code(0, c), row0[c]) << "row 0 column " << c;
        EXPECT_EQ(Code(100, c), row100[c]) << "row 100 column " << c;
    }
    EXPECT_TRUE(
        std::all_of(map.begin() + 16 * 101, map.end(), [](std::uint8_t b) { return b == 0x01; }));
}

constexpr int kCourseCodes[] = {0x01, 0x02, 0x04, 0x05, 0x11, 0x12, 0x13, 0x14, 0x15, 0x21, 0x22,
                                0x23, 0x24, 0x31, 0x32, 0x33, 0x35, 0x41, 0x42, 0x43, 0x44, 0x45};

TEST(AssetMap, CourseUsesExactlyItsTileSetAndEveryTileIsDrawn) {
    std::set<int> used;
    for (int row = 0; row <= 100; ++row)
        for (int c = 0; c < 16; ++c) used.insert(Code(row, c));
    // Comparing sets catches both a code in the course that is not listed and a listed code that
    // the course no longer uses.
    EXPECT_EQ(used, std::set<int>(std::begin(kCourseCodes), std::end(kCourseCodes)));

    Bmp tiles(varo::FindResource("BITMAP", 10));
    ASSERT_EQ(tiles.width, 160);
    for (int code : kCourseCodes) {
        std::set<std::array<int, 3>> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The low four bits of a code pick the column in the tile sheet and the high bits
                // the row: 0x23 is the 16 by 16 cell at x = 48, y = 32.
                Rgb p = tiles.At(16 * (code & 15) + x, 16 * (code >> 4) + y);
                colours.insert({p.r, p.g, p.b});
            }
        EXPECT_GT(colours.size(), 1u) << "tile " << std::hex << code << " is one flat colour";
        EXPECT_FALSE(colours.count({0, 0, 0}) && colours.size() == 1) << std::hex << code;
    }
}

// Sea colours are the blue ones; a coastline that runs into a neighbour's dry land shows as a
// run of edge pixels whose kinds differ.
bool Water(Rgb p) { return p.b > p.r + 16 && p.b > p.g; }

// Compares the touching pixel edges of adjacent tiles, counting places where one side is water and
// the other is not. Each tile is checked against the one above and the one to its right, which
// covers each shared edge once.
TEST(AssetMap, NeighbouringTilesJoinWithoutSeamsIncludingTheLoop) {
    Bmp tiles(varo::FindResource("BITMAP", 10));
    auto pixel = [&](int code, int x, int y) {
        return tiles.At(16 * (code & 15) + x, 16 * (code >> 4) + y);
    };
    // A corner pixel may differ where a diagonal coast passes through a tile corner.
    constexpr int kAllowed = 1;
    for (int row = 0; row <= 100; ++row) {
        // Higher rows lie further up the screen, so the top edge of a tile (y = 0) meets the
        // bottom edge (y = 15) of the tile in row + 1.
        const int above = row == 100 ? 0 : row + 1; // the course loops back to row 0
        for (int c = 0; c < 16; ++c) {
            int here = Code(row, c);
            int breaks = 0;
            for (int i = 0; i < 16; ++i)
                breaks += Water(pixel(here, i, 0)) != Water(pixel(Code(above, c), i, 15));
            EXPECT_LE(breaks, kAllowed)
                << "row " << row << " column " << c << " against the row above";
            // The last column has no right neighbour; the map does not wrap sideways.
            if (c == 15) continue;
            breaks = 0;
            for (int i = 0; i < 16; ++i)
                breaks += Water(pixel(here, 15, i)) != Water(pixel(Code(row, c + 1), 0, i));
            EXPECT_LE(breaks, kAllowed)
                << "row " << row << " column " << c << " against its right neighbour";
        }
    }
}

Bytes Sound() { return varo::FindResource("STG_SOUND", 16); }

TEST(AssetSound, IsAnUnsigned8BitMonoWaveWithFactChunk) {
    Bytes w = Sound();
    // The parts are the RIFF header (12), the fmt chunk (8 + 16), the fact chunk (8 + 4), the data
    // chunk's header (8) and 8592 samples. The fixed offsets below follow from this: fact at 36,
    // data at 48, the first sample at 56.
    ASSERT_EQ(w.size(), 12u + 24 + 12 + 8 + 8592);
    EXPECT_EQ(Tag(w, 0), "RIFF");
    EXPECT_EQ(U32(w, 4), w.size() - 8);
    EXPECT_EQ(Tag(w, 8), "WAVE");
    EXPECT_EQ(Tag(w, 12), "fmt ");
    EXPECT_EQ(U32(w, 16), 16u);
    EXPECT_EQ(U16(w, 20), 1u);     // PCM
    EXPECT_EQ(U16(w, 22), 1u);     // channels
    EXPECT_EQ(U32(w, 24), 11025u); // samples per second
    EXPECT_EQ(U32(w, 28), 11025u); // bytes per second
    EXPECT_EQ(U16(w, 32), 1u);     // block align
    EXPECT_EQ(U16(w, 34), 8u);     // bits per sample
    EXPECT_EQ(Tag(w, 36), "fact");
    EXPECT_EQ(U32(w, 40), 4u);
    // The fact chunk counts samples and the data chunk counts bytes; they agree because a mono
    // 8-bit sample is one byte.
    EXPECT_EQ(U32(w, 44), 8592u);
    EXPECT_EQ(Tag(w, 48), "data");
    EXPECT_EQ(U32(w, 52), 8592u);
}

TEST(AssetSound, StartsAtOnceFadesToSilenceAndNeverHitsTheRails) {
    Bytes w = Sound();
    ASSERT_EQ(w.size(), 56u + 8592);
    Bytes samples = w.subspan(56);
    auto energy = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        // Samples are unsigned with silence at 128, so that is subtracted before squaring. The
        // result is a mean, which does not depend on the length of the range.
        for (std::size_t i = from; i < to; ++i) sum += (samples[i] - 128.0) * (samples[i] - 128.0);
        return sum / double(to - from);
    };
    int loudStart = 0;
    // At 11025 samples per second, 110 samples last about 10 ms.
    for (std::size_t i = 0; i < 110; ++i)
        loudStart = std::max(loudStart, std::abs(samples[i] - 128)); // 10 ms
    EXPECT_GT(loudStart, 48);
    // The ranges are the last and first quarters, 2148 samples each: the end must have less than a
    // twentieth of the mean energy of the start.
    EXPECT_LT(energy(6444, 8592), energy(0, 2148) / 20);
    EXPECT_EQ(samples.back(), 0x80);
    EXPECT_TRUE(std::none_of(samples.begin(), samples.end(),
                             [](std::uint8_t s) { return s == 0 || s == 255; }));
}

TEST(AssetResources, BuildLeavesTheEmbeddedBytesAsFiles) {
    struct File {
        const char* type;
        int id;
        const char* name;
    };
    for (const File& f : {File{"BITMAP", 10, "tiles.bmp"}, File{"BITMAP", 11, "sprites.bmp"},
                          File{"MAP", 16, "course.map"}, File{"STG_SOUND", 16, "hit.wav"}}) {
        // Binary mode keeps the bytes from being changed by newline translation on Windows.
        std::ifstream in(std::string(VARO_BINARY_DIR) + "/assets/" + f.name, std::ios::binary);
        std::vector<std::uint8_t> disk((std::istreambuf_iterator<char>(in)), {});
        Bytes embedded = varo::FindResource(f.type, f.id);
        // Equality with both end iterators also compares lengths, so a file that is missing, and
        // so reads as empty, or cut short does not match the embedded bytes.
        EXPECT_TRUE(std::equal(disk.begin(), disk.end(), embedded.begin(), embedded.end()))
            << f.name;
    }
}

// Several keys pair a known type with an id that belongs to another type, such as MAP with 10, so
// a lookup that matched on the id alone would fail here.
TEST(AssetResources, UnknownTypeOrIdIsEmpty) {
    struct Key {
        const char* type;
        int id;
    };
    for (const Key& k : {Key{"BITMAP", 12}, Key{"BITMAP", 16}, Key{"MAP", 10}, Key{"STG_SOUND", 11},
                         Key{"WAVE", 16}, Key{"", 16}})
        EXPECT_TRUE(varo::FindResource(k.type, k.id).empty()) << k.type << " " << k.id;
}

} // namespace
