/*
 * Parses the text art under the assets directory and lays it out as indexed pictures and a map.
 * ReadBlocks splits a source into headed blocks, and the sprite, tile and course loaders give
 * those headers their meaning. The palette has to be loaded before sprites or tiles, because
 * GridToPicture turns each character into a palette index. The tiles in turn come before the
 * course, whose legend may name only codes that have a tile. The two Compose functions then paste
 * the pictures onto fixed-size sheets. Malformed input throws SourceError with the file and line,
 * so no partial result is returned.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "assetgen.h"

namespace assetgen {

SourceError::SourceError(const fs::path& file, int line, const std::string& what)
    : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what) {}

// Copies every pixel, index 0 included, so nothing of the target shows through. There is no
// clipping: the caller must make sure that src fits at x, y.
void Picture::Blit(const Picture& src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx) at(x + sx, y + sy) = src.at(sx, sy);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(file, 0, "cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

static std::vector<std::string> Words(const std::string& line) {
    // Without a '#', find returns npos and substr keeps the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<Block> ReadBlocks(const fs::path& file) {
    std::istringstream in(ReadText(file));
    std::vector<Block> blocks;
    bool open = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // ReadText opens files in binary mode, so a CRLF ending can leave its '\r' here, where it
        // would count as an extra column in a grid row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment line is dropped without closing the block, unlike a blank line. A grid row
        // therefore cannot begin with '#'.
        if (!line.empty() && line[0] == '#') continue;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            open = false;
            continue;
        }
        if (!open) {
            blocks.push_back({Words(line), number, {}});
            open = true;
        } else {
            // Rows stay unsplit, since grids are checked and read by exact column.
            blocks.back().rows.push_back(line);
        }
    }
    return blocks;
}

// The whole word must be a number: for "12x" in base 10 stoi uses 2 of 3 characters, and the
// mismatch is reported.
static int ParseNumber(const std::string& word, int base, const fs::path& file, int line) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(word, &used, base);
    } catch (const std::exception&) {
        // Sends words without digits and values too big for int to the same check below. The empty
        // word needs its own test there, as 0 used would equal its size.
        used = 0;
    }
    if (used != word.size() || word.empty())
        throw SourceError(file, line, "bad number '" + word + "'");
    return value;
}

// Colours get indices in file order, starting at 1, so reordering the lines renumbers the art's
// pixels.
Palette LoadPalette(const fs::path& file) {
    Palette palette;
    palette.colours[kWhite] = {255, 255, 255};
    // Entered before the file is read, so a palette line that tries to define '.' fails as a
    // duplicate.
    palette.index['.'] = kBlack;
    std::istringstream in(ReadText(file));
    int number = 0;
    int next = 1;
    for (std::string line; std::getline(in, line);) {
        ++number;
        auto words = Words(line);
        if (words.empty()) continue;
        // "<char> <rrggbb> <name>": the name is for people reading the art.
        if (words.size() < 3 || words[0].size() != 1 || words[1].size() != 6)
            throw SourceError(file, number, "expected: <char> <rrggbb> <name>");
        char c = words[0][0];
        if (palette.index.count(c))
            throw SourceError(file, number, std::string("'") + c + "' defined twice");
        int rgb = ParseNumber(words[1], 16, file, number);
        // Pure black means "transparent" in a sprite and white is the mask's; art needs neither.
        if (rgb == 0 || rgb == 0xffffff)
            throw SourceError(file, number, "pure black and pure white are reserved");
        // Index 255 is kept for the mask's white, which leaves 1 to 254, or 254 art colours.
        if (next >= kWhite) throw SourceError(file, number, "too many colours");
        // For example, ff8000 splits into 255, 128, 0.
        palette.colours[next] = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                 std::uint8_t(rgb)};
        palette.index[c] = std::uint8_t(next++);
    }
    return palette;
}

Picture GridToPicture(const Block& block, const Palette& palette, int w, int h,
                      const fs::path& file) {
    if (static_cast<int>(block.rows.size()) != h)
        throw SourceError(file, block.line,
                          "expected " + std::to_string(h) + " rows, got " +
                              std::to_string(block.rows.size()));
    Picture picture(w, h);
    for (int y = 0; y < h; ++y) {
        const std::string& row = block.rows[y];
        if (static_cast<int>(row.size()) != w)
            throw SourceError(file, block.line + 1 + y,
                              "expected " + std::to_string(w) + " columns");
        for (int x = 0; x < w; ++x) {
            auto it = palette.index.find(row[x]);
            if (it == palette.index.end())
                throw SourceError(file, block.line + 1 + y,
                                  std::string("'") + row[x] + "' is not in the palette");
            picture.at(x, y) = it->second;
        }
    }
    return picture;
}

// Image x, y, mask x, y, width, height, frames, step. Ship frame 2 has its image at 32 + 32 * 2 =
// 96, 0 and its mask at 96, 32.
const std::array<SpriteRegion, 7> kSpriteRegions = {{
    {"shot", 0, 0, 6, 0, 3, 16, 1, 0},
    {"pod", 0, 32, 0, 48, 16, 16, 1, 0},
    {"ship", 32, 0, 32, 32, 32, 32, 6, 32},
    {"scout", 0, 64, 0, 96, 32, 32, 3, 32},
    {"raider", 96, 64, 96, 96, 32, 32, 2, 32},
    {"orb", 0, 128, 0, 138, 10, 10, 4, 10},
    {"explosion", 48, 128, 48, 160, 32, 32, 5, 32},
}};

std::vector<SpriteArt> LoadSprites(const fs::path& assets, const Palette& palette) {
    std::vector<SpriteArt> sprites;
    for (const SpriteRegion& region : kSpriteRegions) {
        fs::path file = assets / "art" / "sprites" / (std::string(region.name) + ".txt");
        SpriteArt art{&region, std::vector<Picture>(region.frames)};
        // Frames may come in any order in the file; this catches a repeated one at its line and a
        // missing one after the loop.
        std::vector<bool> seen(region.frames, false);
        for (const Block& block : ReadBlocks(file)) {
            if (block.header.size() != 2 || block.header[0] != "frame")
                throw SourceError(file, block.line, "expected: frame <n>");
            int f = ParseNumber(block.header[1], 10, file, block.line);
            if (f < 0 || f >= region.frames || seen[f])
                throw SourceError(file, block.line, "frame number out of range or repeated");
            seen[f] = true;
            art.frames[f] = GridToPicture(block, palette, region.w, region.h, file);
        }
        if (std::count(seen.begin(), seen.end(), false))
            throw SourceError(file, 0, "needs " + std::to_string(region.frames) + " frames");
        sprites.push_back(std::move(art));
    }
    return sprites;
}

// The mask is white where the image is transparent and black where it has ink.
Picture MaskOf(const Picture& image) {
    Picture mask(image.w, image.h);
    for (std::size_t i = 0; i < image.px.size(); ++i)
        mask.px[i] = image.px[i] == kBlack ? kWhite : kBlack;
    return mask;
}

Picture ComposeSpriteSheet(const std::vector<SpriteArt>& sprites) {
    Picture sheet(kSpriteSheetSize, kSpriteSheetSize);
    // Catch a layout slip that would draw one region over another.
    Picture owner(kSpriteSheetSize, kSpriteSheetSize, 0);
    // Zero in owner means free, so ids start at 1. The table's 22 frames with their masks make 44
    // placements, well short of wrapping a byte back to 0.
    std::uint8_t next = 1;
    auto place = [&](const Picture& p, int x, int y) {
        for (int py = 0; py < p.h; ++py)
            for (int px = 0; px < p.w; ++px)
                if (owner.at(x + px, y + py)) throw std::runtime_error("sprite regions overlap");
        for (int py = 0; py < p.h; ++py)
            for (int px = 0; px < p.w; ++px) owner.at(x + px, y + py) = next;
        ++next;
        sheet.Blit(p, x, y);
    };
    for (const SpriteArt& art : sprites) {
        const SpriteRegion& r = *art.region;
        for (int f = 0; f < r.frames; ++f) {
            place(art.frames[f], r.imageX + r.stepX * f, r.imageY);
            place(MaskOf(art.frames[f]), r.maskX + r.stepX * f, r.maskY);
        }
    }
    return sheet;
}

std::map<int, Picture> LoadTiles(const fs::path& file, const Palette& palette) {
    std::map<int, Picture> tiles;
    for (const Block& block : ReadBlocks(file)) {
        if (block.header.size() < 2 || block.header[0] != "tile")
            throw SourceError(file, block.line, "expected: tile <hex code> [name]");
        int code = ParseNumber(block.header[1], 16, file, block.line);
        // The low hex digit is the column and the high one the row, each 0 to 9 because 160 / 16 =
        // 10. Code 23 is column 3, row 2; 1a is refused.
        if ((code & 15) >= kTileSheetSize / kTileSize ||
            (code >> 4) >= kTileSheetSize / kTileSize || code > 0xff)
            throw SourceError(file, block.line, "tile code outside the sheet");
        if (tiles.count(code)) throw SourceError(file, block.line, "tile defined twice");
        tiles[code] = GridToPicture(block, palette, kTileSize, kTileSize, file);
    }
    return tiles;
}

// Tile 0x23 lands at pixel 48, 32. Cells without a tile stay index 0.
Picture ComposeTileSheet(const std::map<int, Picture>& tiles) {
    Picture sheet(kTileSheetSize, kTileSheetSize);
    for (const auto& [code, tile] : tiles)
        sheet.Blit(tile, kTileSize * (code & 15), kTileSize * (code >> 4));
    return sheet;
}

Bytes LoadCourse(const fs::path& file, const std::map<int, Picture>& tiles) {
    std::map<char, int> legend;
    const Block* grid = nullptr;
    // grid points into this vector, so it must outlive the loop and not be resized.
    std::vector<Block> blocks = ReadBlocks(file);
    for (const Block& block : blocks) {
        if (block.header.size() == 1 && block.header[0] == "legend") {
            for (std::size_t i = 0; i < block.rows.size(); ++i) {
                int line = block.line + 1 + int(i);
                auto words = Words(block.rows[i]);
                // "<char> <hex code> <meaning>"
                if (words.size() < 2 || words[0].size() != 1)
                    throw SourceError(file, line, "expected: <char> <code>");
                int code = ParseNumber(words[1], 16, file, line);
                if (!tiles.count(code))
                    throw SourceError(file, line, "no tile for code " + words[1]);
                if (!legend.emplace(words[0][0], code).second)
                    throw SourceError(file, line, "char used twice");
            }
        } else if (block.header.size() == 1 && block.header[0] == "course") {
            // Only remembered here and decoded after the loop, so the legend may stand below the
            // course.
            grid = &block;
        } else {
            throw SourceError(file, block.line, "expected 'legend' or 'course'");
        }
    }
    if (!grid) throw SourceError(file, 0, "no course");
    if (grid->rows.size() != kCourseRows)
        throw SourceError(file, grid->line,
                          "the course needs " + std::to_string(kCourseRows) + " rows");
    Bytes map(kMapBytes, 0x01); // rows after the course hold open sea
    for (int i = 0; i < kCourseRows; ++i) {
        const std::string& text = grid->rows[i];
        int line = grid->line + 1 + i;
        // The first of the 101 lines becomes row 100, bytes 1600 to 1615, and the last becomes row
        // 0, bytes 0 to 15.
        int row = kCourseRows - 1 - i; // written as seen on screen: the top line comes last
        if (text.size() != 16) throw SourceError(file, line, "a course row has 16 tiles");
        for (int c = 0; c < 16; ++c) {
            auto it = legend.find(text[c]);
            if (it == legend.end())
                throw SourceError(file, line, std::string("'") + text[c] + "' not in the legend");
            map[16 * row + c] = std::uint8_t(it->second);
        }
    }
    return map;
}

} // namespace assetgen
