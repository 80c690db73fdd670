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

std::string claimPrefix(std::string_view name) {
    std::string prefix = ".";
    return prefix.append(name).append(".unlocked-");
}

// Whether a name in the folder is PREFIX<pid>-<n>: one of our temporary files or claims.
bool isNumbered(std::string_view entry, std::string_view prefix) {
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

bool isTempOf(std::string_view entry, std::string_view name) {
    return isNumbered(entry, tempPrefix(name));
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
    SaveLock(const FileOps& ops, const SplitPath& target, std::chrono::milliseconds wait)
        : ops_(ops) {
        const std::string path = join(target.folder, "." + target.name + ".lock");
        if (std::error_code err = ops.openLock(path, handle_)) {
            why_ = "could not open the lock " + path + " (" + err.message() + ")";
            return;
        }
        open_ = true;
        // A save takes milliseconds; a copy stopped in the middle of one, or a file system that
        // only pretends to lock, must not hold up the exit path for long.
        const auto deadline = std::chrono::steady_clock::now() + wait;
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
                heldElsewhere_ = true;
                why_ = "another process held " + path + " for longer than " +
                       std::to_string(wait.count()) + " ms";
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
    // Another process has it (as opposed to a lock that cannot be had at all).
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Why the save goes ahead without the lock.
    const std::string& Why() const { return why_; }

  private:
    const FileOps& ops_;
    FileHandle handle_ = -1;
    bool open_ = false, held_ = false, heldElsewhere_ = false;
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

// The claims beside the file, as full paths, in the folder's order.
std::vector<std::string> claimsOf(const FileOps& ops, const SplitPath& parts) {
    std::vector<std::string> claims;
    const std::string prefix = claimPrefix(parts.name);
    for (const std::string& entry : ops.list(parts.folder))
        if (isNumbered(entry, prefix)) claims.push_back(join(parts.folder, entry));
    return claims;
}

// Folds into `text` the claims not yet in `folded`, and adds them there; true when any was new.
// One that cannot be read (gone since the listing: another save folded it) adds nothing.
bool foldClaims(const FileOps& ops, const SplitPath& parts, const ProfileMerge& merge,
                std::string& text, std::vector<std::string>& folded) {
    bool any = false;
    for (const std::string& claim : claimsOf(ops, parts)) {
        if (std::find(folded.begin(), folded.end(), claim) != folded.end()) continue;
        std::string bytes;
        if (ops.read(claim, bytes)) continue;
        merge(text, bytes);
        folded.push_back(claim);
        any = true;
    }
    return any;
}

// A save that could not have the lock: its new file goes beside the old one under a name of its
// own, written and synced in full before the rename gives it that name, so that a claim is
// always whole. Another copy still inside its save, however late its rename comes, replaces
// only the file, never a claim, and folds the claim in before it lets go of the lock.
std::string leaveClaim(const FileOps& ops, const SplitPath& parts, std::string_view text,
                       const FileStatus* like, std::string& name) {
    for (unsigned n = 0; n < 100; ++n) {
        name = claimPrefix(parts.name) + std::to_string(ops.pid) + "-" + std::to_string(n);
        const std::string claim = join(parts.folder, name);
        std::string ignored;
        if (!ops.read(claim, ignored)) continue; // an older claim of a process of this id
        return replaceFile(ops, claim, parts, text, like);
    }
    return std::make_error_code(std::errc::file_exists).message();
}

std::string save(const std::string& path, const ProfileEdit& edit, std::string_view seed,
                 const FileOps& ops, std::string* unlocked, const ProfileMerge& merge) {
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory).message();
    std::string target;
    if (std::error_code err = ops.resolve(path, target)) return err.message();
    const SplitPath parts = split(target);
    // Held from reading the file to the rename, so that a rule the edit applies to the file's
    // values (the higher high score) holds for any number of copies saving at once.
    const SaveLock lock(ops, parts, ops.lockWait);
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
    const FileStatus* like = exists ? &status : nullptr;

    std::string text = old;
    std::vector<std::string> folded;
    if (merge) foldClaims(ops, parts, merge, text, folded);
    if (std::string reason = edit(text); !reason.empty()) return reason;

    if (merge && lock.HeldElsewhere()) {
        std::string name;
        if (std::string reason = leaveClaim(ops, parts, text, like, name); !reason.empty())
            return reason;
        if (unlocked) *unlocked += "; the save waits beside it in " + name + " to be folded in";
        // What they held is in ours now.
        for (const std::string& claim : folded) ops.remove(claim);
        // The holder may have let go meanwhile, before it could see this claim: whoever takes
        // the lock now folds it in.
        const SaveLock late(ops, parts, std::chrono::milliseconds(0));
        if (!late.Held()) return {};
        std::string onFile;
        if (ops.readForUpdate(target, onFile, status)) return {};
        text = onFile;
        folded.clear();
        if (!foldClaims(ops, parts, merge, text, folded)) return {};
        if (!replaceFile(ops, target, parts, text, &status).empty()) return {};
        for (const std::string& claim : folded) ops.remove(claim);
        return {};
    }

    if (!exists || text != old)
        if (std::string reason = replaceFile(ops, target, parts, text, like); !reason.empty())
            return reason;
    if (!merge || !lock.Held()) return {};
    // A copy that gave up waiting for us while we were in our save left a claim, later than our
    // own save: fold it in over ours. Each round only adds claims; a handful is plenty.
    for (int round = 0; round < 8 && foldClaims(ops, parts, merge, text, folded); ++round)
        if (std::string reason = replaceFile(ops, target, parts, text, like); !reason.empty())
            return reason;
    for (const std::string& claim : folded) ops.remove(claim);
    return {};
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
                        const FileOps& ops, std::string* unlocked, const ProfileMerge& merge) {
    try {
        return save(path, edit, seed, ops, unlocked, merge);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void WithSaveLock(const std::string& folder, std::string_view name, const FileOps& ops,
                  const std::function<void(bool held)>& work, std::string* unlocked) {
    const SaveLock lock(ops, {folder, std::string(name)}, ops.lockWait);
    if (!lock.Held() && unlocked) *unlocked = lock.Why();
    work(lock.Held());
}

std::optional<std::string> ReadProfileWithClaims(const std::string& path, const ProfileMerge& merge,
                                                 const FileOps& ops) {
    try {
        std::string bytes;
        const bool found = !ops.read(path, bytes);
        std::string target;
        if (path.empty() || ops.resolve(path, target)) target = path;
        std::vector<std::string> folded;
        if (target.empty() || !foldClaims(ops, split(target), merge, bytes, folded))
            return found ? std::optional<std::string>(bytes) : std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
