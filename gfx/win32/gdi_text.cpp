#include "gfx/win32/gdi_text.h"

#include "gfx/win32/utf16.h"

#include "gfx/win32/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace varo {

namespace {

// The picture is in pixels at the classic 96 dots per inch, whatever the screen's setting.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// The game's panel places each value right after its "POWER:" or "LIFE:" caption, and the
// title's prompt runs to the playfield's edge: both fit only with the original narrow stroke
// face. A wider stand-in is narrowed until "POWER:" takes this many pixels per pixel of font
// size (59 px at 24 px), as on other systems.
constexpr double kModernPowerWidthPerPx = 59.0 / 24.0;

struct FontLibrary {
    HDC dc = nullptr;
    std::map<std::tuple<std::string, int, bool, bool>, HFONT> fonts;
    bool warned = false;

    ~FontLibrary() {
        for (auto& [key, font] : fonts) DeleteObject(font);
        if (dc != nullptr) DeleteDC(dc);
    }
};

FontLibrary& library() {
    static FontLibrary lib;
    return lib;
}

bool sameFace(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

int widthOf(HDC dc, HFONT font, std::wstring_view text) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

HFONT openFont(HDC dc, const FontSpec& spec, int px) {
    FontLibrary& lib = library();
    auto key = std::make_tuple(spec.face, px, spec.bold, spec.italic);
    if (auto it = lib.fonts.find(key); it != lib.fonts.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -px; // the em height, as a point size asks for
    lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = spec.italic ? TRUE : FALSE;
    // The panel's stroke face exists only in the OEM character set.
    lf.lfCharSet = sameFace(spec.face, "Modern") ? OEM_CHARSET : DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Grey coverage, not ClearType's coloured fringes: the game blends one colour over it.
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::wstring face = Utf16FromUtf8(spec.face);
    face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (font != nullptr && sameFace(spec.face, "Modern")) {
        const int natural = widthOf(dc, font, L"POWER:");
        const double target = kModernPowerWidthPerPx * px;
        if (natural > target) {
            // GDI narrows a face by its average character width: ask for the share of it
            // that brings the caption to its width, then trim until it is there.
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            lf.lfWidth = std::max(1, static_cast<int>(tm.tmAveCharWidth * target / natural));
            for (int attempt = 0; attempt < 4; ++attempt) {
                HFONT narrow = CreateFontIndirectW(&lf);
                if (narrow == nullptr) break;
                DeleteObject(font);
                font = narrow;
                if (widthOf(dc, font, L"POWER:") <= target || lf.lfWidth <= 1) break;
                --lf.lfWidth;
            }
        }
    }
    lib.fonts.emplace(key, font);
    return font;
}

// How far an italic line's last glyph reaches past its advance.
int overhang(HDC dc, wchar_t last) {
    ABC abc{};
    if (GetCharABCWidthsW(dc, last, last, &abc) && abc.abcC < 0) return -abc.abcC;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return std::max(0, static_cast<int>(tm.tmOverhang));
}

} // namespace

TextBitmap RenderTextGdi(const FontSpec& spec, std::string_view utf8) {
    FontLibrary& lib = library();
    if (lib.dc == nullptr) lib.dc = CreateCompatibleDC(nullptr);
    const int px = std::max(1, static_cast<int>(std::lround(spec.points * kPixelsPerPoint)));
    HFONT font = lib.dc != nullptr ? openFont(lib.dc, spec, px) : nullptr;
    if (font == nullptr) {
        if (!lib.warned) std::fprintf(stderr, "varo: no font could be opened; text stays blank\n");
        lib.warned = true;
        return {};
    }
    HDC dc = lib.dc;
    SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);

    TextBitmap bm;
    bm.h = tm.tmHeight;
    std::wstring text = Utf16FromUtf8(utf8);
    if (text.empty()) return bm;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    bm.w = size.cx + (spec.italic ? overhang(dc, text.back()) : 0);
    bm.h = std::max<int>(bm.h, size.cy);
    if (bm.w <= 0 || bm.h <= 0) return TextBitmap{0, bm.h, {}};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.w;
    info.bmiHeader.biHeight = -bm.h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (target == nullptr || bits == nullptr) return TextBitmap{0, bm.h, {}};
    const std::size_t count = static_cast<std::size_t>(bm.w) * bm.h;
    std::memset(bits, 0, count * 4);
    HGDIOBJ old = SelectObject(dc, target);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    bm.alpha.resize(count);
    const auto* px32 = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p = px32[i];
        bm.alpha[i] =
            static_cast<std::uint8_t>(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
    }
    SelectObject(dc, old);
    DeleteObject(target);
    return bm;
}

} // namespace varo
