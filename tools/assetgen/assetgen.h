#pragma once
// The asset generator: turns the text sources under assets/ into the four resource files the
// game embeds, the C++ source that embeds them, preview pictures and the desktop icons.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};
static_assert(sizeof(Rgb) == 3, "a row of Rgb is handed to the PNG writer as bytes");

// Palette index 0 is the transparent pure black of sprite images and the opaque black of masks;
// the last index is the pure white of masks. Art colours sit in between.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 255;

struct Palette {
    std::array<Rgb, 256> colours{};
    std::map<char, std::uint8_t> index; // art character -> palette index
};

// An 8-bit indexed picture.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    Picture() = default;
    Picture(int width, int height, std::uint8_t fill = kBlack)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
    std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    void Blit(const Picture& src, int x, int y);
};

// Errors carry "file:line: what" so a broken source is easy to find.
struct SourceError : std::runtime_error {
    SourceError(const fs::path& file, int line, const std::string& what);
};

// A run of lines in a text source: a header line split into words, then the lines under it up
// to the next blank line. Lines starting with '#' are comments everywhere.
struct Block {
    std::vector<std::string> header;
    int line = 0;
    std::vector<std::string> rows;
};
std::vector<Block> ReadBlocks(const fs::path& file);
std::string ReadText(const fs::path& file);

Palette LoadPalette(const fs::path& file);
Picture GridToPicture(const Block& block, const Palette& palette, int w, int h,
                      const fs::path& file);

// Where each sprite's frames and masks lie on the sprite sheet; frame f is stepX * f further right.
struct SpriteRegion {
    const char* name; // also the art file, art/sprites/<name>.txt
    int imageX, imageY, maskX, maskY, w, h, frames, stepX;
};
extern const std::array<SpriteRegion, 7> kSpriteRegions;
constexpr int kSpriteSheetSize = 256;
constexpr int kTileSize = 16;
constexpr int kTileSheetSize = 160;
constexpr int kCourseRows = 101;
constexpr int kMapBytes = 8000;

struct SpriteArt {
    const SpriteRegion* region;
    std::vector<Picture> frames;
};
std::vector<SpriteArt> LoadSprites(const fs::path& assets, const Palette& palette);
Picture ComposeSpriteSheet(const std::vector<SpriteArt>& sprites);
Picture MaskOf(const Picture& image);

std::map<int, Picture> LoadTiles(const fs::path& file, const Palette& palette);
Picture ComposeTileSheet(const std::map<int, Picture>& tiles);

// The course as the 8000-byte map; every code it uses must have a tile.
Bytes LoadCourse(const fs::path& file, const std::map<int, Picture>& tiles);

// The hit sound as a complete RIFF WAVE image.
Bytes SynthesiseSound(const fs::path& file);

Bytes EncodeBmp(const Picture& picture, const Palette& palette);
// An RGB picture as PNG.
Bytes EncodePng(int w, int h, const std::vector<Rgb>& pixels);

struct Embedded {
    std::string type;
    int id;
    std::string symbol;
    const Bytes* bytes;
};
std::string EmbedSource(const std::vector<Embedded>& resources);

void WriteFile(const fs::path& file, const Bytes& bytes);
void WriteFile(const fs::path& file, const std::string& text);

void WritePreviews(const fs::path& assets, const fs::path& out);
// out/varo-<size>.png for each size.
void WriteIcons(const fs::path& assets, const fs::path& out, const std::vector<int>& sizes);
// The same pictures in one Windows icon file.
void WriteWindowsIcon(const fs::path& assets, const fs::path& file, const std::vector<int>& sizes);

} // namespace assetgen
