#include "shell/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo {
namespace {

// A settings file is a few dozen bytes; the cap keeps a hostile or runaway file from exhausting
// memory while still reading the large junk files a damaged disk can leave behind.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

std::error_code lastError() { return {errno, std::generic_category()}; }
std::error_code errorOf(int err) { return {err, std::generic_category()}; }

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

std::error_code readAll(int fd, std::string& out) {
    constexpr std::size_t kChunk = 64 * 1024;
    out.clear();
    for (;;) {
        std::size_t used = out.size();
        if (used > kMaxFileSize) return errorOf(EFBIG);
        out.resize(used + kChunk);
        ssize_t n = ::read(fd, out.data() + used, kChunk);
        if (n < 0) {
            out.resize(used);
            if (errno == EINTR) continue;
            return lastError();
        }
        out.resize(used + static_cast<std::size_t>(n));
        if (n == 0) return {};
    }
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A link in a folder that others can write to may have been put there by one of them, to make
// this save rewrite a file of their choosing; it is followed only when it cannot be theirs (the
// rule Linux applies to links in sticky folders).
bool mayFollow(const std::string& link, const struct stat& linkStat) {
    if (linkStat.st_uid == ::geteuid()) return true;
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0) return false;
    return folder.st_uid == ::geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::error_code resolve(const std::string& path, std::string& resolved) {
    resolved = path;
    std::string target(PATH_MAX, '\0');
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(resolved.c_str(), &st) != 0)
            return errno == ENOENT ? std::error_code() : lastError();
        if (!S_ISLNK(st.st_mode)) return {};
        if (!mayFollow(resolved, st)) return SaveRefusal::PlantedLink;
        ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n < 0) return lastError();
        if (static_cast<std::size_t>(n) >= target.size()) return errorOf(ENAMETOOLONG);
        std::string link(target.data(), static_cast<std::size_t>(n));
        resolved = link.starts_with('/') ? link : folderOf(resolved) + "/" + link;
    }
    return errorOf(ELOOP);
}

std::error_code read(const std::string& path, std::string& bytes) {
    // O_NONBLOCK so that a FIFO put in place of the file cannot stall start-up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return lastError();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return SaveRefusal::NotRegularFile;
    return readAll(fd.get(), bytes);
}

std::error_code readForUpdate(const std::string& path, std::string& bytes, FileStatus& status) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return SaveRefusal::NotRegularFile;
    // Opened for writing although only read: the rename would otherwise replace a file the user
    // made read-only.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return lastError();
    if (::fstat(fd.get(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return SaveRefusal::NotRegularFile;
    status = {static_cast<std::uint32_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return readAll(fd.get(), bytes);
}

std::error_code create(const std::string& path, const FileStatus* like, FileHandle& handle) {
    // 0666 lets the umask decide for a first file, as a plain create would.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return lastError();
    auto fail = [&] {
        std::error_code err = lastError();
        ::close(fd);
        ::unlink(path.c_str());
        return err;
    };
    // Root saving in a player's folder must leave a file the player can still save over: the
    // old file's owner, or for a first file the folder's. Where the process may not change the
    // owner, the file stays its own, as any new file would.
    struct stat folder {};
    if (like) {
        if (::fchown(fd, like->owner, like->group) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), like->group);
        // After the owner: a change of owner may clear the set-id bits.
        if (::fchmod(fd, static_cast<mode_t>(like->mode)) != 0) return fail();
    } else if (::geteuid() == 0 && ::stat(folderOf(path).c_str(), &folder) == 0) {
        (void)!::fchown(fd, folder.st_uid, folder.st_gid);
    }
    handle = fd;
    return {};
}

std::error_code write(FileHandle handle, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(static_cast<int>(handle), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return errorOf(EIO);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code sync(FileHandle handle) {
    return ::fsync(static_cast<int>(handle)) == 0 ? std::error_code() : lastError();
}

// Reports a late write error (quota, network file system) that only the close sees.
std::error_code close(FileHandle handle) {
    return ::close(static_cast<int>(handle)) == 0 ? std::error_code() : lastError();
}

std::error_code replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

// RENAME_NOREPLACE where the file system has it; otherwise a hard link, which fails just the
// same on a name that is taken, and the temporary name then goes.
std::error_code place(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return lastError();
    if (::link(from.c_str(), to.c_str()) != 0) return lastError();
    ::unlink(from.c_str());
    return {};
}

std::error_code syncFolder(const std::string& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return lastError();
    return ::fsync(fd.get()) == 0 ? std::error_code() : lastError();
}

std::error_code remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();
}

std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

bool folderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

// flock, not a lock on a byte range: the save's own reading and closing of other files in the
// folder cannot let go of it. A lock file another user made may not open for writing; a
// read-only descriptor locks as well. Never a link: one planted in a shared folder would make
// the game create a file of another's choosing.
std::error_code openLock(const std::string& path, FileHandle& handle) {
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return lastError();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::error_code err = S_ISREG(st.st_mode) ? lastError() : SaveRefusal::NotRegularFile;
        ::close(fd);
        return err;
    }
    handle = fd;
    return {};
}

std::error_code tryLock(FileHandle handle) {
    while (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK
                   ? std::make_error_code(std::errc::resource_unavailable_try_again)
                   : lastError();
    }
    return {};
}

// Closing the last descriptor of the open file lets go of its lock.
void closeLock(FileHandle handle) { ::close(static_cast<int>(handle)); }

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
    ops.pid = ::getpid();
    if (WrapFileOpsForTests) WrapFileOpsForTests(ops);
    return ops;
}

} // namespace varo
