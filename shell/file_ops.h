#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varo {

// The system operations the settings file is read and saved through. Each platform fills one in
// (SystemFileOps); tests wrap it to watch the order of the calls or to make one of them fail.
// Every operation returns an empty error_code on success.

using FileHandle = std::intptr_t;

struct FileStatus {
    std::uint32_t mode = 0; // permission bits
    std::uint32_t owner = 0, group = 0;
};

struct FileOps {
    // The whole file, for lookups. A missing, unreadable or non-regular file is an error.
    std::function<std::error_code(const std::string& path, std::string& bytes)> read;
    // Where a save to `path` must write: symbolic links followed, or refused when another user
    // may have planted them. A missing file is no error.
    std::function<std::error_code(const std::string& path, std::string& target)> resolve;
    // The whole file for a save, opened for writing so that a read-only file refuses the save;
    // std::errc::no_such_file_or_directory when there is none.
    std::function<std::error_code(const std::string& path, std::string& bytes, FileStatus& status)>
        readForUpdate;
    // Creates `path` exclusively (std::errc::file_exists when it is taken). It takes the owner,
    // group and mode of `like` where the process may; without one it is a first file.
    std::function<std::error_code(const std::string& path, const FileStatus* like,
                                  FileHandle& handle)>
        create;
    std::function<std::error_code(FileHandle handle, std::string_view bytes)> write;
    // Flushes the file's data to the disk.
    std::function<std::error_code(FileHandle handle)> sync;
    std::function<std::error_code(FileHandle handle)> close;
    // Puts `from` in the place of `to` in one step: a reader sees the old file or the new one.
    std::function<std::error_code(const std::string& from, const std::string& to)> replace;
    // Puts `from` at `to` only where no file is there yet: std::errc::file_exists when the name is
    // taken, which then stays as it was. Never replaces a file, whoever saves at the same time.
    std::function<std::error_code(const std::string& from, const std::string& to)> place;
    // Makes the folder's entries (the replaced name) durable.
    std::function<std::error_code(const std::string& folder)> syncFolder;
    std::function<std::error_code(const std::string& path)> remove;
    // The names in a folder; nothing when it cannot be read.
    std::function<std::vector<std::string>(const std::string& folder)> list;
    // Whether this process may make files in the folder.
    std::function<bool(const std::string& folder)> folderWritable;
    // Opens the lock file that every copy of the game takes for its save, making it where it is
    // missing; nothing is ever written to it.
    std::function<std::error_code(const std::string& path, FileHandle& handle)> openLock;
    // Takes the lock without waiting: std::errc::resource_unavailable_try_again while another
    // process holds it.
    std::function<std::error_code(FileHandle handle)> tryLock;
    // Lets go of the lock, when held, and closes the lock file.
    std::function<void(FileHandle handle)> closeLock;
    long long pid = 0; // this process
    // How long a save waits for another copy's save before it goes ahead without the lock.
    std::chrono::milliseconds lockWait{2000};
};

FileOps SystemFileOps();

// The page's store (file_ops_web.cpp) is small, and the settings and the recordings share it.
// When it refuses a write for want of room, `giveWay` is asked to remove something (true when it
// did), and the write is tried again; once nothing more gives way, the write fails. The other
// platforms have no such store and no such call.
void SetStoreGiveWay(std::function<bool(const std::string& path)> giveWay);

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// A test build of the game links a definition that wraps the system's operations with stalls
// and failures (tests/seams/); the game itself defines none, and SystemFileOps then skips it.
[[gnu::weak]] void WrapFileOpsForTests(FileOps& ops);
#endif

// Refusals of our own, beside the system's errors.
enum class SaveRefusal { NotRegularFile = 1, PlantedLink, HeldOpen };
std::error_code make_error_code(SaveRefusal);

} // namespace varo

template <> struct std::is_error_code_enum<varo::SaveRefusal> : std::true_type {};
