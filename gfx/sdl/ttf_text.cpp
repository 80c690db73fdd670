/*
 * Turns a font request and UTF-8 text into a bitmap of alpha coverage. Fontconfig picks a font
 * file, SDL_ttf opens it and draws the text in white, and the alpha channel of the result is
 * copied out; text in the "Modern" face is then narrowed column by column. The steps share one
 * lazily built library that caches matched faces, opened fonts and squeeze factors. Nothing here
 * locks that library, so the warm-up must have finished before another thread renders text.
 */
#include "gfx/sdl/ttf_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace varo {

namespace {

// The game's panel places each value right after its "POWER:" or "LIFE:" caption, which only
// fits with the original narrow stroke face. The closest installed face is narrowed further
// until "POWER:" takes this many pixels per pixel of font size (59 px at 24 px).
constexpr double kModernPowerWidthPerPx = 59.0 / 24.0;

// An empty file means that nothing was matched, and openFont turns it into a null font.
struct FaceFile {
    std::string file;
    int index = 0;
    int synthStyle = TTF_STYLE_NORMAL; // what the file lacks of the asked bold and italic
};

// The family string matters only for Named; the other kinds pass an empty one, which keeps their
// cache keys uniform.
enum class FaceKind { Named, Japanese, DefaultSans };

struct FontLibrary {
    bool triedInit = false;
    bool ready = false;
    bool warned = false;
    bool warnedGlyphs = false;
    // Keyed by what was asked for, while fonts is keyed by what was found, so two families that
    // resolve to the same file share one opened font.
    std::map<std::tuple<FaceKind, std::string, bool, bool>, FaceFile> faces;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts;
    // A font pointer can serve as a key because fonts stay open until the library is destroyed, so
    // no address is reused.
    std::map<TTF_Font*, double> squeezes;

    // Fonts are closed before TTF_Quit, which shuts down the FreeType library they depend on.
    ~FontLibrary() {
        for (auto& [key, font] : fonts)
            if (font != nullptr) TTF_CloseFont(font);
        if (ready) {
            TTF_Quit();
            FcFini();
        }
    }
};

FontLibrary& library() {
    static FontLibrary lib;
    return lib;
}

// fontconfig and FreeType start once: on WarmUpText's thread at start-up, or else at the first
// text a caller renders.
bool ensureReady() {
    FontLibrary& lib = library();
    if (!lib.triedInit) {
        // Set before the attempt, so a failed start is remembered and not retried for each text.
        lib.triedInit = true;
        bool ttf = TTF_WasInit() > 0 || TTF_Init() == 0;
        lib.ready = ttf && FcInit() == FcTrue;
    }
    return lib.ready;
}

bool sameFace(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal is given no end for b. The casts matter too:
    // tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Fontconfig answers with the closest face, not necessarily the family asked for, so a result does
// not prove that the family is installed.
FaceFile matchFace(FaceKind kind, const std::string& family, bool bold, bool italic) {
    FontLibrary& lib = library();
    auto key = std::make_tuple(kind, family, bold, italic);
    if (auto it = lib.faces.find(key); it != lib.faces.end()) return it->second;

    FcPattern* pat = nullptr;
    if (kind == FaceKind::Japanese) {
        // Asks for a face that covers the language instead of naming a family.
        pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    } else {
        pat = FcPatternCreate();
        const char* name = kind == FaceKind::Named ? family.c_str() : "sans-serif";
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    }
    FaceFile face;
    if (pat == nullptr) return face;
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (match == nullptr) return face;

    // The string belongs to the match pattern, so it is copied into face.file before that pattern
    // is destroyed.
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        face.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    // These values stand if the match reports none, so a bold or italic request is then
    // synthesised.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A demibold match already counts as bold, and an oblique one as italic; only a lighter or
    // upright face gets the synthetic style.
    if (bold && weight < FC_WEIGHT_DEMIBOLD) face.synthStyle |= TTF_STYLE_BOLD;
    if (italic && slant == FC_SLANT_ROMAN) face.synthStyle |= TTF_STYLE_ITALIC;
    FcPatternDestroy(match);
    lib.faces.emplace(key, face);
    return face;
}

// The library owns the returned font, so callers must not close it. A failed open is cached as
// null and not tried again.
TTF_Font* openFont(const FaceFile& face, int px) {
    if (face.file.empty()) return nullptr;
    FontLibrary& lib = library();
    auto key = std::make_tuple(face.file, face.index, px, face.synthStyle);
    if (auto it = lib.fonts.find(key); it != lib.fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), px, face.index);
    // Style is fixed per opened font: changing it on a shared one would flush its glyph cache.
    if (font != nullptr) TTF_SetFontStyle(font, face.synthStyle);
    lib.fonts.emplace(key, font);
    return font;
}

TTF_Font* openFace(FaceKind kind, const std::string& family, bool bold, bool italic, int px) {
    return openFont(matchFace(kind, family, bold, italic), px);
}

// Empty text counts as covered, and control characters below 0x20 are not looked up.
bool providesAll(TTF_Font* font, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow. For E3 83 95, extra is 2 and the mask 0x0F
        // leaves 3; the next bytes make it 0xC3 and then 0x30D5.
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        ++i;
        if (extra < 0) continue; // stray continuation byte
        Uint32 cp = extra == 0 ? c : c & (0x3F >> extra);
        // The bound on i stops a sequence cut off at the end of the text from reading past it.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

// The px passed must be the size the font was opened at, since the cache is keyed by font alone.
// At 24 px the target is 59, so a "POWER:" measuring 80 gives 0.7375; a face already narrow enough
// keeps 1.0.
double modernSqueeze(TTF_Font* font, int px) {
    FontLibrary& lib = library();
    if (auto it = lib.squeezes.find(font); it != lib.squeezes.end()) return it->second;
    int w = 0;
    int h = 0;
    double squeeze = 1.0;
    if (TTF_SizeUTF8(font, "POWER:", &w, &h) == 0 && w > 0)
        squeeze = std::min(1.0, kModernPowerWidthPerPx * px / w);
    lib.squeezes.emplace(font, squeeze);
    return squeeze;
}

// Narrows the coverage by the factor, each output column averaging the source area it covers.
TextBitmap squeezeColumns(const TextBitmap& src, double factor) {
    TextBitmap out;
    out.h = src.h;
    // At least one column is kept, so the division for span below is never by zero.
    out.w = std::max(1, static_cast<int>(std::lround(src.w * factor)));
    out.alpha.assign(static_cast<std::size_t>(out.w) * out.h, 0);
    // Each output column averages the source columns it covers, weighted by the overlap; the
    // weights are the same on every row, so they are worked out once.
    struct Tap {
        int column;
        float weight;
    };
    std::vector<Tap> taps;
    // The extra last entry lets column i use the taps from firstTap[i] up to firstTap[i + 1], with
    // no special case at the end.
    std::vector<int> firstTap(static_cast<std::size_t>(out.w) + 1);
    // Narrowing 4 columns to 3 gives a span of 1.333: output 0 takes 0.75 of column 0 and 0.25 of
    // column 1, and output 1 takes half each of columns 1 and 2.
    const double span = static_cast<double>(src.w) / out.w;
    for (int i = 0; i < out.w; ++i) {
        firstTap[i] = static_cast<int>(taps.size());
        const double lo = i * span;
        const double hi = lo + span;
        // Rounding can push hi slightly beyond the source width, hence the clamp.
        const int j1 = std::min(src.w, static_cast<int>(std::ceil(hi)));
        for (int j = static_cast<int>(lo); j < j1; ++j)
            taps.push_back(
                {j, static_cast<float>((std::min(hi, j + 1.0) - std::max(lo, 1.0 * j)) / span)});
    }
    firstTap[out.w] = static_cast<int>(taps.size());
    for (int y = 0; y < src.h; ++y) {
        const std::uint8_t* row = src.alpha.data() + static_cast<std::size_t>(y) * src.w;
        std::uint8_t* dst = out.alpha.data() + static_cast<std::size_t>(y) * out.w;
        for (int i = 0; i < out.w; ++i) {
            float sum = 0;
            for (int t = firstTap[i]; t < firstTap[i + 1]; ++t)
                sum += row[taps[t].column] * taps[t].weight;
            // Adding 0.5 rounds to nearest, and the cap keeps a full 255 from overflowing the
            // byte.
            dst[i] = static_cast<std::uint8_t>(std::min(255.0f, sum + 0.5f));
        }
    }
    return out;
}

// The caller keeps ownership of surface; only a converted copy is freed here.
TextBitmap coverageOf(SDL_Surface* surface) {
    TextBitmap bm;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return bm;
    bm.w = argb->w;
    bm.h = argb->h;
    bm.alpha.resize(static_cast<std::size_t>(bm.w) * bm.h);
    SDL_LockSurface(argb);
    for (int y = 0; y < bm.h; ++y) {
        // Pitch is in bytes and may include padding, so the row address is worked out in bytes
        // before the cast.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < bm.w; ++x)
            bm.alpha[static_cast<std::size_t>(y) * bm.w + x] =
                static_cast<std::uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    return bm;
}

// What the player is told of missing faces goes into *held when it is given, else to stderr.
TextBitmap renderText(const FontSpec& spec, std::string_view utf8, std::string* held) {
    FontLibrary& lib = library();
    auto say = [held](const std::string& line) {
        if (held != nullptr)
            *held += line;
        else
            std::fputs(line.c_str(), stderr);
    };
    // Points become pixels at 96 per inch: 18 points give 24 px, and 27.75 give 37.
    const int px = std::max(1, static_cast<int>(std::lround(spec.points * 4.0 / 3.0)));
    TTF_Font* font = nullptr;
    bool modern = false;
    if (ensureReady()) {
        if (sameFace(spec.face, "Modern")) {
            font = openFace(FaceKind::Named, "Nimbus Sans Narrow", spec.bold, spec.italic, px);
            // Stays false when the narrow face fails to open, so the default sans fallback is not
            // squeezed.
            modern = font != nullptr;
        } else if (sameFace(spec.face, "MS UI Gothic")) {
            font = openFace(FaceKind::Japanese, "", spec.bold, spec.italic, px);
        } else {
            font = openFace(FaceKind::Named, spec.face, spec.bold, spec.italic, px);
        }
        if (font == nullptr) font = openFace(FaceKind::DefaultSans, "", spec.bold, spec.italic, px);
    }
    if (font == nullptr) {
        if (!lib.warned)
            say(std::string("varo: no font could be opened (") + SDL_GetError() +
                "); text stays blank\n");
        lib.warned = true;
        return {};
    }

    // SDL_ttf has no glyph fallback, and the menu captions are Japanese.
    bool covered = providesAll(font, utf8);
    // The Japanese face replaces the font for the whole string, not just the missing glyphs, and
    // it is drawn unsqueezed.
    if (!covered) {
        if (TTF_Font* ja = openFace(FaceKind::Japanese, "", spec.bold, spec.italic, px)) {
            font = ja;
            modern = false;
            covered = providesAll(font, utf8);
        }
    }
    if (!covered && !lib.warnedGlyphs) {
        lib.warnedGlyphs = true;
        say("varo: no installed font has Japanese glyphs, so the menu captions show as boxes; "
            "install one (fonts-vlgothic on Debian)\n");
    }

    TextBitmap bm;
    // Set ahead of the early returns, so empty text or a failed render still reports the line
    // height.
    bm.h = TTF_FontHeight(font);
    if (utf8.empty()) return bm; // SDL_ttf refuses empty strings
    // The copy supplies the terminating zero that a string_view need not have. The colour is
    // irrelevant, as only alpha is kept.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, std::string(utf8).c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return bm;
    bm = coverageOf(surface);
    SDL_FreeSurface(surface);
    if (modern) {
        double squeeze = modernSqueeze(font, px);
        if (squeeze < 1.0 && bm.w > 0) bm = squeezeColumns(bm, squeeze);
    }
    return bm;
}

} // namespace

TextBitmap RenderTextTtf(const FontSpec& spec, std::string_view utf8) {
    return renderText(spec, utf8, nullptr);
}

} // namespace varo

namespace varo {

// The bitmaps are thrown away; what remains is the filled caches. Fonts are cached per pixel size,
// so text at a size not listed here still opens its font on first use, though its face match is
// reused.
std::string WarmUpText() {
    const std::pair<FontSpec, const char*> lines[] = {
        {{"Comic Sans MS", 48, true, true}, "VARO"},
        {{"Comic Sans MS", 27.75, true, false}, "VARO"},
        {{"Modern", 18, true, false}, "HISCORE:"},
        {{"Modern", 15, true, false}, "PUSH"},
        {{"MS UI Gothic", 9, false, false}, "ファイル"},
    };
    std::string held;
    for (const auto& [font, text] : lines) renderText(font, text, &held);
    return held;
}

} // namespace varo
