// Holds a file open as an editor, a virus scan or a sync client does: for reading, sharing
// reading and writing but not deletion, for the given milliseconds. Prints "held" once it is.
// Usage: hold_file PATH MS

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string utf8 = argv[1];
    const std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open %s (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atol(argv[2])));
    CloseHandle(h);
    return 0;
}
