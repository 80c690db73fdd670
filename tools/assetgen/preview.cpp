/*
 * Turns the art sources into PNG pictures for looking at: both sheets, the course, a strip of
 * frames for each sprite and a mock playfield. WritePreviews loads the palette, sprites, tiles and
 * course once, and pictures stay palette indices until Colour, Strip or Draw looks them up into an
 * RGB Canvas. Enlarge scales a finished canvas, so the drawing code works in game pixels, and Save
 * encodes the result and writes it.
 */
#include "assetgen.h"

namespace assetgen {

namespace {

struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill = {})
        : w(width), h(height), px(std::size_t(width) * height, fill) {}
    // No bounds check here: callers stay inside w by h, and Draw clips before it calls.
    Rgb& at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

Canvas Colour(const Picture& p, const Palette& palette) {
    Canvas c(p.w, p.h);
    for (std::size_t i = 0; i < p.px.size(); ++i) c.px[i] = palette.colours[p.px[i]];
    return c;
}

Canvas Enlarge(const Canvas& c, int k) {
    Canvas big(c.w * k, c.h * k);
    // Integer division repeats each source pixel k times both ways, so edges stay hard: with k =
    // 3, x = 0, 1 and 2 all read source column 0.
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) big.at(x, y) = c.px[std::size_t(y / k) * c.w + x / k];
    return big;
}

void Save(const fs::path& file, const Canvas& c) { WriteFile(file, EncodePng(c.w, c.h, c.px)); }

// Course rows stacked as they scroll: the first row given ends up at the bottom.
Canvas Strip(const Bytes& map, const std::vector<int>& rows, const Picture& tiles,
             const Palette& palette) {
    Canvas c(256, 16 * int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows fill from the bottom up: with 20 rows the canvas is 320 high, so row 0 starts at y
        // = 304 and row 19 at y = 0.
        int top = c.h - 16 * int(i + 1);
        for (int col = 0; col < 16; ++col) {
            // A course row is 16 bytes, one tile code per column. The low four bits pick the sheet
            // column and the rest the sheet row, so 0x23 reads from x = 48, y = 32.
            int code = map[16 * rows[i] + col];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    c.at(16 * col + x, top + y) =
                        palette.colours[tiles.at(16 * (code & 15) + x, 16 * (code >> 4) + y)];
        }
    }
    return c;
}

// The game's masked draw: destination AND mask, then OR image.
void Draw(Canvas& c, const Picture& image, int x, int y, const Palette& palette) {
    for (int py = 0; py < image.h; ++py)
        for (int px = 0; px < image.w; ++px) {
            int dx = x + px, dy = y + py;
            // Sprites may hang over an edge; the part outside the canvas is dropped.
            if (dx < 0 || dy < 0 || dx >= c.w || dy >= c.h) continue;
            std::uint8_t m = image.at(px, py) == kBlack ? 0xff : 0x00;
            Rgb s = palette.colours[image.at(px, py)];
            Rgb& d = c.at(dx, dy);
            d = {std::uint8_t((d.r & m) | s.r), std::uint8_t((d.g & m) | s.g),
                 std::uint8_t((d.b & m) | s.b)};
        }
}

} // namespace

void WritePreviews(const fs::path& assets, const fs::path& out) {
    const Palette palette = LoadPalette(assets / "art" / "palette.txt");
    const auto sprites = LoadSprites(assets, palette);
    const auto tiles = LoadTiles(assets / "art" / "tiles.txt", palette);
    const Picture tileSheet = ComposeTileSheet(tiles);
    const Bytes map = LoadCourse(assets / "art" / "course.txt", tiles);

    Save(out / "sprites_3x.png", Enlarge(Colour(ComposeSpriteSheet(sprites), palette), 3));
    Save(out / "tiles_3x.png", Enlarge(Colour(tileSheet, palette), 3));
    std::vector<int> all;
    for (int r = 0; r < kCourseRows; ++r) all.push_back(r);
    Save(out / "course.png", Strip(map, all, tileSheet, palette));
    // Where the course wraps: the end of the course with its start scrolling in above it.
    std::vector<int> wrap;
    // The modulo brings the last eight row numbers back to 0 to 7, giving 16 rows across the seam.
    for (int r = kCourseRows - 8; r < kCourseRows + 8; ++r) wrap.push_back(r % kCourseRows);
    Save(out / "course_wrap_2x.png", Enlarge(Strip(map, wrap, tileSheet, palette), 2));

    const Rgb grey{128, 128, 128};
    for (const SpriteArt& art : sprites) {
        const SpriteRegion& r = *art.region;
        // Two grey pixels surround each frame: four frames 16 wide make a canvas 74 wide, with
        // frames at x = 2, 20, 38 and 56.
        Canvas c(r.frames * (r.w + 2) + 2, r.h + 4, grey);
        for (int f = 0; f < r.frames; ++f) Draw(c, art.frames[f], 2 + f * (r.w + 2), 2, palette);
        Save(out / ("anim_" + std::string(r.name) + ".png"), Enlarge(c, r.w < 16 ? 6 : 4));
    }

    // A mock playfield at game size, to judge contrast against the landscape.
    auto frames = [&](const char* name) -> const std::vector<Picture>& {
        // Returns a reference into sprites, so no frames are copied; an unknown name throws. The
        // fixed indices below need enough frames, such as five for explosion and three for ship.
        for (const SpriteArt& a : sprites)
            if (std::string(a.region->name) == name) return a.frames;
        throw std::runtime_error(name);
    };
    std::vector<int> view;
    for (int r = 0; r < 20; ++r) view.push_back(r);
    Canvas scene = Strip(map, view, tileSheet, palette);
    const int shipX = 112, shipY = 250;
    for (int i = 0; i < 3; ++i)
        Draw(scene, frames("shot")[0], shipX + 14, shipY - 30 - 40 * i, palette);
    for (int i = 0; i < 4; ++i) Draw(scene, frames("orb")[i], 40 + 50 * i, 150 + 20 * i, palette);
    for (int i = 0; i < 3; ++i) Draw(scene, frames("scout")[i], 20 + 80 * i, 30 + 25 * i, palette);
    for (int i = 0; i < 2; ++i) Draw(scene, frames("raider")[i], 60 + 110 * i, 100, palette);
    for (int i = 0; i < 5; ++i) Draw(scene, frames("explosion")[i], 8 + 48 * i, 200, palette);
    // Later draws land on top, so the pods come after the ship they overlap.
    Draw(scene, frames("ship")[2], shipX, shipY, palette);
    Draw(scene, frames("pod")[0], shipX - 5, shipY + 12, palette);
    Draw(scene, frames("pod")[0], shipX + 30, shipY + 12, palette);
    Save(out / "scene_2x.png", Enlarge(scene, 2));
}

} // namespace assetgen
