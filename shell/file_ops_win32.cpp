#include "shell/file_ops.h"

#include <algorithm>
#include <filesystem>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace varo {
namespace {

// A settings file is a few dozen bytes; the cap keeps a hostile or runaway file from exhausting
// memory while still reading the large junk files a damaged disk can leave behind.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// The game's paths are UTF-8; the wide calls take them as they are, whatever the code page.
std::filesystem::path widePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Another program (an editor, a virus scan, a sync client) may hold the file open without
// sharing it, mostly for a moment: an open or rename that meets such a hold is tried again
// for this long before the hold is reported.
constexpr DWORD kHeldOpenWaitMs = 1500;
constexpr DWORD kHeldOpenStepMs = 50;

bool heldOpen(DWORD err) { return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION; }

// A rename over a file that another program holds open, even with read and write sharing, is
// refused as access denied. The save has already opened the file for writing and made its new
// file in the same folder, so at the rename that is the hold too.
bool heldOpenForRename(DWORD err) { return heldOpen(err) || err == ERROR_ACCESS_DENIED; }

// Runs `attempt` (true on success, else with the thread's last error set) until it succeeds,
// fails for another reason, or the wait for a hold is over.
template <class Attempt> bool untilNotHeld(Attempt attempt, bool (*held)(DWORD) = heldOpen) {
    for (DWORD waited = 0;; waited += kHeldOpenStepMs) {
        if (attempt()) return true;
        DWORD err = GetLastError();
        if (!held(err) || waited >= kHeldOpenWaitMs) {
            SetLastError(err);
            return false;
        }
        Sleep(kHeldOpenStepMs);
    }
}

// The errors the save's logic tells apart, as portable conditions; the rest as they are.
std::error_code errorOf(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return SaveRefusal::HeldOpen;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    default: return {static_cast<int>(err), std::system_category()};
    }
}
std::error_code lastError() { return errorOf(GetLastError()); }

class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (*this) CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

  private:
    HANDLE h_;
};

HANDLE openExisting(const std::string& path, DWORD access) {
    const std::filesystem::path wide = widePath(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    untilNotHeld([&] {
        h = CreateFileW(wide.c_str(), access,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h != INVALID_HANDLE_VALUE;
    });
    return h;
}

std::error_code readAll(HANDLE h, std::string& out) {
    // A folder opens only with backup semantics, so what opened here is a file, a device or a
    // pipe; only a file on a disk is a settings file.
    if (GetFileType(h) != FILE_TYPE_DISK) return SaveRefusal::NotRegularFile;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return lastError();
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxFileSize)
        return std::make_error_code(std::errc::file_too_large);
    out.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t used = 0;
    while (used < out.size()) {
        DWORD n = 0;
        if (!ReadFile(h, out.data() + used, static_cast<DWORD>(out.size() - used), &n, nullptr))
            return lastError();
        if (n == 0) break;
        used += n;
    }
    out.resize(used);
    return {};
}

std::error_code read(const std::string& path, std::string& bytes) {
    Handle h(openExisting(path, GENERIC_READ));
    if (!h) return lastError();
    return readAll(h.get(), bytes);
}

// Links and junctions are left to the system, which follows them on open and rename.
std::error_code resolve(const std::string& path, std::string& target) {
    target = path;
    return {};
}

std::error_code readForUpdate(const std::string& path, std::string& bytes, FileStatus& status) {
    // Opened for writing although only read, and its read-only mark honoured even where the
    // open would pass (an administrator's): a file the user protected refuses the save.
    Handle h(openExisting(path, GENERIC_READ | GENERIC_WRITE));
    if (!h) return lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return lastError();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return std::make_error_code(std::errc::permission_denied);
    status = {};
    return readAll(h.get(), bytes);
}

// The new file takes the folder's permissions, as any new file there would; Windows keeps no
// mode bits to copy. A leading dot hides nothing on Windows: the temporary file is marked
// hidden, so that one a crash left behind does not show beside varo.exe.
std::error_code create(const std::string& path, const FileStatus*, FileHandle& handle) {
    HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    handle = reinterpret_cast<FileHandle>(h);
    return {};
}

std::error_code write(FileHandle handle, std::string_view data) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    while (!data.empty()) {
        DWORD n = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        if (!WriteFile(h, data.data(), chunk, &n, nullptr)) return lastError();
        if (n == 0) return std::make_error_code(std::errc::io_error);
        data.remove_prefix(n);
    }
    return {};
}

std::error_code sync(FileHandle handle) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) ? std::error_code() : lastError();
}

std::error_code close(FileHandle handle) {
    return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? std::error_code() : lastError();
}

// One rename on the same volume, written through to the disk before it returns: a reader sees
// the old file or the new one.
std::error_code replace(const std::string& from, const std::string& to) {
    const std::filesystem::path source = widePath(from), target = widePath(to);
    // The file keeps its attributes through the rename: it goes in place visible.
    SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool moved = untilNotHeld(
        [&] {
            return MoveFileExW(source.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        },
        heldOpenForRename);
    if (moved) return {};
    const DWORD err = GetLastError();
    return heldOpenForRename(err) ? std::error_code(SaveRefusal::HeldOpen) : errorOf(err);
}

// The same rename, refused where the name is taken (ERROR_ALREADY_EXISTS).
std::error_code place(const std::string& from, const std::string& to) {
    const std::filesystem::path source = widePath(from), target = widePath(to);
    SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    return untilNotHeld([&] {
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    })
               ? std::error_code()
               : lastError();
}

// MOVEFILE_WRITE_THROUGH already made the rename durable; a folder has no handle to flush.
std::error_code syncFolder(const std::string&) { return {}; }

std::error_code remove(const std::string& path) {
    return DeleteFileW(widePath(path).c_str()) ? std::error_code() : lastError();
}

std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW((widePath(folder) / L"*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::u8string name = std::filesystem::path(found.cFileName).u8string();
        names.emplace_back(name.begin(), name.end());
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

// The folder's permissions decide, not its read-only attribute (which Windows ignores on
// folders): try to make a file there.
bool folderWritable(const std::string& folder) {
    std::filesystem::path probe =
        widePath(folder) / (L".varo-probe-" + std::to_wstring(GetCurrentProcessId()));
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The same rule as elsewhere, with Windows' own locks: LockFileEx on the first byte of a lock file
// beside the settings file, hidden as the temporary files are. The system lets go of it when the
// handle closes or the process ends.
std::error_code openLock(const std::string& path, FileHandle& handle) {
    HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    handle = reinterpret_cast<FileHandle>(h);
    return {};
}

std::error_code tryLock(FileHandle handle) {
    OVERLAPPED at{};
    if (LockFileEx(reinterpret_cast<HANDLE>(handle),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return {};
    DWORD err = GetLastError();
    return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING
               ? std::make_error_code(std::errc::resource_unavailable_try_again)
               : errorOf(err);
}

void closeLock(FileHandle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

} // namespace

FileOps SystemFileOps() {
    FileOps ops;
    ops.read = read;
    ops.resolve = resolve;
    ops.readForUpdate = readForUpdate;
    ops.create = create;
    ops.write = write;
    ops.sync = sync;
    ops.close = close;
    ops.replace = replace;
    ops.place = place;
    ops.syncFolder = syncFolder;
    ops.remove = remove;
    ops.list = list;
    ops.folderWritable = folderWritable;
    ops.openLock = openLock;
    ops.tryLock = tryLock;
    ops.closeLock = closeLock;
    ops.pid = static_cast<long long>(GetCurrentProcessId());
    return ops;
}

} // namespace varo
