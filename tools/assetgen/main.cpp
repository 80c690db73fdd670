// assetgen build   <assets dir> <out dir>   : the four resource files and resources.cpp
// assetgen preview <assets dir> <out dir>   : PNG pictures of the sheets, course and animations
#include <iostream>

#include "assetgen.h"

using namespace assetgen;

static void Build(const fs::path& assets, const fs::path& out) {
    const Palette palette = LoadPalette(assets / "art" / "palette.txt");
    const auto tiles = LoadTiles(assets / "art" / "tiles.txt", palette);
    const Bytes tileBmp = EncodeBmp(ComposeTileSheet(tiles), palette);
    const Bytes spriteBmp = EncodeBmp(ComposeSpriteSheet(LoadSprites(assets, palette)), palette);
    const Bytes course = LoadCourse(assets / "art" / "course.txt", tiles);
    const Bytes hit = SynthesiseSound(assets / "sound" / "hit.txt");

    WriteFile(out / "tiles.bmp", tileBmp);
    WriteFile(out / "sprites.bmp", spriteBmp);
    WriteFile(out / "course.map", course);
    WriteFile(out / "hit.wav", hit);
    WriteFile(out / "embed" / "resources.cpp", EmbedSource({
                                                   {"BITMAP", 10, "kTileSheet", &tileBmp},
                                                   {"BITMAP", 11, "kSpriteSheet", &spriteBmp},
                                                   {"MAP", 16, "kCourse", &course},
                                                   {"STG_SOUND", 16, "kHitSound", &hit},
                                               }));
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: assetgen build|preview <assets dir> <out dir>\n";
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "build")
            Build(argv[2], argv[3]);
        else if (mode == "preview")
            WritePreviews(argv[2], argv[3]);
        else
            throw std::runtime_error("unknown mode " + mode);
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
