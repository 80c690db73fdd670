// varo.exe's resources as Windows reads them, under Wine: the ship icon at each size with the
// pixels the window's icon and the Linux icons have, the version information, and the manifest,
// which this program carries too so that Wine's reading of it shows.
// Usage: resources_test PATH/TO/varo.exe

#include "app/window_icon.h"
#include "assets/resources.h"
#include "gfx/bitmap.h"
#include "gfx/win32/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <winver.h>

using namespace varo;

namespace {

// The path to varo.exe has to be the first argument, ahead of any other option. With no argument
// the result is empty, and SetUp then fails at opening the file.
std::wstring exePath() {
    std::vector<std::string> args = ::testing::internal::GetArgvs();
    std::string unix = args.size() > 1 ? args[1] : "";
    // Each byte becomes one wide character with no decoding, so the path has to be plain ASCII.
    std::wstring path(unix.begin(), unix.end());
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path; // a Linux path, as Wine maps it
    // With the drive added, /tmp/varo.exe has become Z:/tmp/varo.exe, and ends here as
    // Z:\tmp\varo.exe.
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

class Resources : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = exePath();
        // Opened as data: the resources can be read, but none of varo.exe's code runs in this
        // process.
        module_ = LoadLibraryExW(path_.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure here skips the test's body, but TearDown still runs, which is why it
        // checks for null.
        ASSERT_NE(module_, nullptr) << "cannot open varo.exe (error " << GetLastError() << ")";
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    // Gives a view straight into the loaded module, with no copy, so it must not be used after
    // TearDown frees the module. A resource that is not there gives an empty view. The arguments
    // are type then name, the reverse of FindResourceW.
    std::string_view resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC r = FindResourceW(module_, name, type);
        if (r == nullptr) return {};
        return {static_cast<const char*>(LockResource(LoadResource(module_, r))),
                SizeofResource(module_, r)};
    }

    std::wstring path_;
    HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// One entry of the icon group as it lies in the resource, 14 bytes long. Without the two-byte
// packing the compiler would pad it to 16, and every entry after the first would be read from the
// wrong place.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Copied out rather than read through a cast pointer, since the bytes need not be aligned for a
// 32-bit read.
std::uint32_t le32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

TEST_F(Resources, TheShipIconAtEachSizeWithTheWindowIconsPixels) {
    std::string_view group = resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u) << "no icon group 1, which the window class and Explorer use";
    WORD count = 0;
    // The group starts with three 16-bit words, and the third, at offset 4, is the number of
    // entries.
    std::memcpy(&count, group.data() + 4, 2);
    // This also keeps the loop below inside the four elements of sizes.
    ASSERT_EQ(count, 4);
    // Four entries make 6 + 4 * 14 = 62 bytes. The check comes before the entries are read through
    // the pointer.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    const auto* entries = reinterpret_cast<const GroupEntry*>(group.data() + 6);

    auto sheet = DecodeBitmap(varo::FindResource("BITMAP", 11));
    ASSERT_TRUE(sheet);
    const int sizes[] = {16, 32, 48, 256};
    for (int i = 0; i < count; ++i) {
        // A byte cannot hold 256, so the format writes that width as 0.
        const int size = entries[i].width == 0 ? 256 : entries[i].width;
        EXPECT_EQ(size, sizes[i]);
        EXPECT_EQ(entries[i].bitCount, 32);
        // The group holds only descriptions; the picture is a resource of its own, found by the
        // entry's id.
        std::string_view image = resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entries[i].id));
        ASSERT_EQ(image.size(), entries[i].bytes) << size;
        const IconImage expected = ShipIcon(*sheet, size);
        if (size == 256) {
            // Kept as PNG, as Windows keeps its large icons; its width and height say so.
            ASSERT_GT(image.size(), 24u);
            EXPECT_EQ(image.substr(1, 3), "PNG");
            // The width follows the 8-byte signature and the first chunk's 4-byte length and
            // 4-byte name, at offset 16, with the height at 20. PNG stores them high byte first,
            // hence the swap.
            EXPECT_EQ(_byteswap_ulong(le32(image.data() + 16)), 256u);
            EXPECT_EQ(_byteswap_ulong(le32(image.data() + 20)), 256u);
            continue;
        }
        // A 32-bit bitmap from the bottom row up, BGRA.
        ASSERT_GE(image.size(), 40u + size * size * 4);
        EXPECT_EQ(le32(image.data() + 4), static_cast<std::uint32_t>(size));
        // An icon's bitmap header counts the colour rows and the mask rows together, so the 32 px
        // icon says 64.
        EXPECT_EQ(le32(image.data() + 8), static_cast<std::uint32_t>(size * 2));
        int differ = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Past the 40-byte header, row y of the picture is stored as row size - 1 - y. For
                // the 16 px icon the top left pixel is at 40 + 15 * 16 * 4 = 1000.
                std::uint32_t bgra = le32(image.data() + 40 + ((size - 1 - y) * size + x) * 4);
                std::uint32_t want = expected.argb[static_cast<std::size_t>(y) * size + x];
                // Read as a little-endian number, BGRA has the same layout as argb. A fully clear
                // pixel needs only to be clear in both, whatever colour lies under it.
                if ((bgra >> 24) == 0 ? (want >> 24) != 0 : bgra != want) ++differ;
            }
        EXPECT_EQ(differ, 0) << "pixels of the " << size << " px icon differ from the ship's";
    }
}

TEST_F(Resources, VersionInformation) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block is the fixed part of the version information. The pointer leads into info,
    // which has to outlive it.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u); // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);          // .0.0
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT n = 0;
        // Strings are looked up in this one table only; the same text under another language or
        // code page would not be found.
        std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &n))
            return std::wstring();
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"VARO");
    EXPECT_EQ(text(L"OriginalFilename"), L"varo.exe");
    EXPECT_EQ(text(L"FileVersion"), L"1.0.0");
    EXPECT_NE(text(L"LegalCopyright").find(L"MIT"), std::wstring::npos);
}

TEST_F(Resources, TheManifestAsWindowsAppliesIt) {
    std::string_view manifest = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // Looked for as pieces of text, so the manifest's layout may change but these spellings may
    // not.
    for (const char* part : {"level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                             ">PerMonitorV2", ">true/pm<", "activeCodePage", ">UTF-8<"})
        EXPECT_NE(manifest.find(part), std::string_view::npos) << part;

    // This program carries the same manifest: the system read it at start.
    EXPECT_EQ(GetACP(), 65001u) << "the active code page is not UTF-8";
    EXPECT_TRUE(IsProcessDPIAware()) << "the system stretches the window's picture";
    using GetContext = HANDLE(WINAPI*)();
    using AreEqual = BOOL(WINAPI*)(HANDLE, HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // Looked up at run time because an older user32.dll lacks these functions, and a direct import
    // would keep the program from starting. Without them the check below is left out.
    auto get = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto equal = reinterpret_cast<AreEqual>(
        reinterpret_cast<void*>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
    // Per-monitor awareness: the second version of it on Windows 10 1703 and later, the first
    // under Wine 8, which knows no other.
    if (get != nullptr && equal != nullptr) {
        auto context = [](LONG_PTR c) { return reinterpret_cast<HANDLE>(c); };
        // The handle returned need not equal the constant bit for bit, so the system has to
        // compare them.
        EXPECT_TRUE(equal(get(), context(-4)) || equal(get(), context(-3)))
            << "not per-monitor DPI aware from the start";
    }
}
