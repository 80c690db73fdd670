#include "shell/profile.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>
#include <thread>

namespace varo {
namespace {

class RefusalCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "varo.profile"; }
    std::string message(int value) const override {
        switch (static_cast<SaveRefusal>(value)) {
        case SaveRefusal::NotRegularFile: return "Not a regular file";
        case SaveRefusal::PlantedLink:
            return "Refusing to follow a symbolic link that another user may have made";
        case SaveRefusal::HeldOpen:
            return "Another program holds the file open (an editor, a virus scan or a sync "
                   "client); close it and the next exit saves";
        }
        return "Refused";
    }
};

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

struct SplitPath {
    std::string folder, name;
};

SplitPath split(const std::string& path) {
    std::size_t at = path.find_last_of(kSeparators);
    if (at == std::string::npos) return {".", path};
    return {at == 0 ? path.substr(0, 1) : path.substr(0, at), path.substr(at + 1)};
}

std::string join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (kSeparators.find(path.back()) == std::string_view::npos) path += kSeparators.front();
    return path.append(name);
}

std::string tempPrefix(std::string_view name) {
    std::string prefix = ".";
    return prefix.append(name).append(".tmp-");
}

std::string tempName(std::string_view name, long long pid, unsigned n) {
    return tempPrefix(name) + std::to_string(pid) + "-" + std::to_string(n);
}

// Whether a name in the folder is one of our temporary files, ".NAME.tmp-<pid>-<n>".
bool isTempOf(std::string_view entry, std::string_view name) {
    std::string prefix = tempPrefix(name);
    if (!entry.starts_with(prefix)) return false;
    entry.remove_prefix(prefix.size());
    auto number = [&entry] {
        std::size_t digits = 0;
        while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
        entry.remove_prefix(digits);
        return digits > 0;
    };
    if (!number() || !entry.starts_with('-')) return false;
    entry.remove_prefix(1);
    return number() && entry.empty();
}

// A save killed between creating its temporary file and the rename leaves the file behind. Only
// a save that holds the lock may sweep: every live save that has a temporary file holds the
// lock, so whatever is left then is stale, whichever process id (in whichever PID namespace, on
// whichever machine) its name holds.
void removeStaleTemps(const FileOps& ops, const SplitPath& target) {
    for (const std::string& entry : ops.list(target.folder))
        if (isTempOf(entry, target.name)) ops.remove(join(target.folder, entry));
}

// The lock beside the file, ".NAME.lock": the file itself is replaced by every save, so a lock on
// it would not be seen by a save that opens the new one.
class SaveLock {
  public:
    SaveLock(const FileOps& ops, const SplitPath& target) : ops_(ops) {
        const std::string path = join(target.folder, "." + target.name + ".lock");
        if (std::error_code err = ops.openLock(path, handle_)) {
            why_ = "could not open the lock " + path + " (" + err.message() + ")";
            return;
        }
        open_ = true;
        // A save takes milliseconds; a copy stopped in the middle of one, or a file system that
        // only pretends to lock, must not hold up the exit path for long.
        const auto deadline = std::chrono::steady_clock::now() + ops.lockWait;
        for (auto pause = std::chrono::milliseconds(1);;) {
            std::error_code err = ops.tryLock(handle_);
            if (!err) {
                held_ = true;
                return;
            }
            if (err != std::errc::resource_unavailable_try_again) {
                why_ = "could not lock " + path + " (" + err.message() + ")";
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                why_ = "another copy of the game held " + path + " for longer than " +
                       std::to_string(ops.lockWait.count()) + " ms";
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(16));
        }
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock() {
        if (open_) ops_.closeLock(handle_);
    }

    bool Held() const { return held_; }
    // Why the save goes ahead without the lock.
    const std::string& Why() const { return why_; }

  private:
    const FileOps& ops_;
    FileHandle handle_ = -1;
    bool open_ = false, held_ = false;
    std::string why_;
};

// Writes the complete new text beside the old file and puts it in its place, so a crash or a full
// disk leaves either the old file or the new one, never a mix.
std::string replaceFile(const FileOps& ops, const std::string& target, const SplitPath& parts,
                        std::string_view text, const FileStatus* like) {
    std::string temp;
    FileHandle handle = -1;
    std::error_code err = std::make_error_code(std::errc::file_exists);
    for (unsigned n = 0; n < 100 && err == std::errc::file_exists; ++n) {
        temp = join(parts.folder, tempName(parts.name, ops.pid, n));
        err = ops.create(temp, like, handle);
    }
    if (err) return err.message();
    auto fail = [&](std::error_code e, bool open) {
        if (open) ops.close(handle);
        ops.remove(temp);
        return e.message();
    };
    if ((err = ops.write(handle, text))) return fail(err, true);
    if ((err = ops.sync(handle))) return fail(err, true);
    if ((err = ops.close(handle))) return fail(err, false);
    if ((err = ops.replace(temp, target))) return fail(err, false);
    // The new file is in place; a failing folder sync cannot be undone and only weakens durability
    // across a power cut, so it does not turn the save into a failure.
    ops.syncFolder(parts.folder);
    return {};
}

std::string save(const std::string& path, const ProfileEdit& edit, std::string_view seed,
                 const FileOps& ops, std::string* unlocked) {
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory).message();
    std::string target;
    if (std::error_code err = ops.resolve(path, target)) return err.message();
    const SplitPath parts = split(target);
    // Held from reading the file to the rename, so that a rule the edit applies to the file's
    // values (the higher high score) holds for any number of copies saving at once.
    const SaveLock lock(ops, parts);
    if (lock.Held())
        removeStaleTemps(ops, parts);
    else if (unlocked)
        *unlocked = lock.Why();

    std::string old;
    FileStatus status;
    std::error_code err = ops.readForUpdate(target, old, status);
    const bool exists = !err;
    if (err == std::errc::no_such_file_or_directory)
        old = seed;
    else if (err)
        return err.message();

    std::string text = old;
    if (std::string reason = edit(text); !reason.empty()) return reason;
    if (exists && text == old) return {};
    return replaceFile(ops, target, parts, text, exists ? &status : nullptr);
}

} // namespace

std::error_code make_error_code(SaveRefusal refusal) {
    static const RefusalCategory category;
    return {static_cast<int>(refusal), category};
}

std::optional<std::string> ReadProfileFile(const std::string& path, const FileOps& ops) {
    try {
        std::string bytes;
        if (ops.read(path, bytes)) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SaveProfile(const std::string& path, const ProfileEdit& edit, std::string_view seed,
                        const FileOps& ops, std::string* unlocked) {
    try {
        return save(path, edit, seed, ops, unlocked);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void WithSaveLock(const std::string& folder, std::string_view name, const FileOps& ops,
                  const std::function<void(bool held)>& work, std::string* unlocked) {
    const SaveLock lock(ops, {folder, std::string(name)});
    if (!lock.Held() && unlocked) *unlocked = lock.Why();
    work(lock.Held());
}

std::string WriteProfileValues(std::string_view section, ProfileValues values,
                               const std::string& path) {
    return SaveProfile(
        path, [&](std::string& bytes) { return SetProfileValues(bytes, section, values); });
}

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, std::size_t bufferSize,
                                     const std::string& path) {
    try {
        return ProfileString(ReadProfileFile(path).value_or(""), section, key, def, bufferSize);
    } catch (const std::exception&) {
        return {};
    }
}

std::uint32_t GetPrivateProfileIntA(std::string_view section, std::string_view key, int def,
                                    const std::string& path) {
    try {
        return ProfileInt(ReadProfileFile(path).value_or(""), section, key, def);
    } catch (const std::exception&) {
        return static_cast<std::uint32_t>(def);
    }
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path) {
    try {
        const std::pair<std::string, std::string> one{std::string(key), std::string(value)};
        return WriteProfileValues(section, ProfileValues(&one, 1), path).empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace varo
