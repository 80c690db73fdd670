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

} // namespace

void WriteIcons(const fs::path& assets, const fs::path& out, const std::vector<int>& sizes) {
    const Palette palette = LoadPalette(assets / "art" / "palette.txt");
    const std::vector<SpriteArt> sprites = LoadSprites(assets, palette);
    const Picture& ship = LevelShip(sprites);
    for (int size : sizes) {
        Bytes rgba;
        rgba.reserve(std::size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint8_t index = ship.at(x * ship.w / size, y * ship.h / size);
                const Rgb c = palette.colours[index];
                rgba.insert(rgba.end(), {c.r, c.g, c.b, std::uint8_t(index == kBlack ? 0 : 255)});
            }
        WriteFile(out / ("varo-" + std::to_string(size) + ".png"),
                  varo::EncodePng(size, size, 4, rgba));
    }
}

} // namespace assetgen
