// The desktop icon is the game's own ship, so that it cannot drift from the art: the level
// frame, enlarged without smoothing, transparent where the game's mask keeps the background.
#include "assetgen.h"
#include "tools/png/png.h"

namespace assetgen {

namespace {

constexpr int kLevelFrame = 2;

const Picture& LevelShip(const std::vector<SpriteArt>& sprites) {
    for (const SpriteArt& art : sprites)
        if (std::string(art.region->name) == "ship") return art.frames.at(kLevelFrame);
    throw std::runtime_error("no ship among the sprites");
}

// The ship at size x size, as RGBA rows from the top.
Bytes ShipRgba(const Picture& ship, const Palette& palette, int size) {
    Bytes rgba;
    rgba.reserve(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t index = ship.at(x * ship.w / size, y * ship.h / size);
            const Rgb c = palette.colours[index];
            rgba.insert(rgba.end(), {c.r, c.g, c.b, std::uint8_t(index == kBlack ? 0 : 255)});
        }
    return rgba;
}

// Little-endian fields, a byte at a time.
void Put16(Bytes& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 32-bit icon image as the icon format keeps it below 256 px: a bitmap header of twice the
// height, the colour rows from the bottom in BGRA, then the 1-bit mask (set where transparent).
Bytes IconDib(const Bytes& rgba, int size) {
    Bytes out;
    Put32(out, 40);
    Put32(out, std::uint32_t(size));
    Put32(out, std::uint32_t(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0); // BI_RGB
    const int maskStride = (size + 31) / 32 * 4;
    Put32(out, std::uint32_t(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            for (int c : {2, 1, 0, 3}) out.push_back(p[c]);
        }
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(std::size_t(maskStride), 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(std::size_t(y) * size + x) * 4 + 3] == 0) row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

void WriteIcons(const fs::path& assets, const fs::path& out, const std::vector<int>& sizes) {
    const Palette palette = LoadPalette(assets / "art" / "palette.txt");
    const std::vector<SpriteArt> sprites = LoadSprites(assets, palette);
    const Picture& ship = LevelShip(sprites);
    for (int size : sizes)
        WriteFile(out / ("varo-" + std::to_string(size) + ".png"),
                  varo::EncodePng(size, size, 4, ShipRgba(ship, palette, size)));
}

// One .ico with every size: bitmaps below 256 px, which every Windows reads, and a PNG at 256,
// as Windows keeps its largest icons.
void WriteWindowsIcon(const fs::path& assets, const fs::path& file, const std::vector<int>& sizes) {
    const Palette palette = LoadPalette(assets / "art" / "palette.txt");
    const std::vector<SpriteArt> sprites = LoadSprites(assets, palette);
    const Picture& ship = LevelShip(sprites);
    std::vector<Bytes> images;
    for (int size : sizes) {
        if (size > 256) throw std::runtime_error("an icon file holds sizes up to 256");
        const Bytes rgba = ShipRgba(ship, palette, size);
        images.push_back(size == 256 ? varo::EncodePng(size, size, 4, rgba) : IconDib(rgba, size));
    }
    Bytes ico;
    Put16(ico, 0);
    Put16(ico, 1); // an icon, not a cursor
    Put16(ico, unsigned(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::uint8_t side = std::uint8_t(sizes[i] == 256 ? 0 : sizes[i]);
        Put16(ico, unsigned(side) | unsigned(side) << 8);
        Put16(ico, 0); // no palette
        Put16(ico, 1);
        Put16(ico, 32);
        Put32(ico, std::uint32_t(images[i].size()));
        Put32(ico, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
    WriteFile(file, ico);
}

} // namespace assetgen
