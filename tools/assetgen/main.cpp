// assetgen build   <assets dir> <out dir>   : the four resource files and resources.cpp
// assetgen preview <assets dir> <out dir>   : PNG pictures of the sheets, course and animations
// assetgen icons   <assets dir> <out dir> SIZE... : the desktop icons, varo-SIZE.png
// assetgen ico     <assets dir> <file.ico> SIZE... : the same sizes in one Windows icon
#include <charconv>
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

// Icon sizes as the desktop's icon themes use them.
static std::vector<int> Sizes(int n, char** args) {
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        const std::string_view arg = args[i];
        int size = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        if (ec != std::errc{} || end != arg.data() + arg.size() || size < 16 || size > 1024)
            throw std::runtime_error("bad icon size '" + std::string(arg) + "'");
        sizes.push_back(size);
    }
    return sizes;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 4 || (argc != 4 && mode != "icons" && mode != "ico")) {
        std::cerr << "usage: assetgen build|preview <assets dir> <out dir>\n"
                     "       assetgen icons <assets dir> <out dir> SIZE...\n"
                     "       assetgen ico <assets dir> <file.ico> SIZE...\n";
        return 2;
    }
    try {
        if (mode == "build")
            Build(argv[2], argv[3]);
        else if (mode == "preview")
            WritePreviews(argv[2], argv[3]);
        else if (mode == "icons")
            WriteIcons(argv[2], argv[3], Sizes(argc - 4, argv + 4));
        else if (mode == "ico")
            WriteWindowsIcon(argv[2], argv[3], Sizes(argc - 4, argv + 4));
        else
            throw std::runtime_error("unknown mode " + mode);
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
