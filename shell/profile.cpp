#include "shell/profile.h"

#include <charconv>
#include <exception>
#include <new>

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

// The process that made a temporary file of ours, from its name ".NAME.tmp-<pid>-<n>".
std::optional<long long> tempOwner(std::string_view entry, std::string_view name) {
    std::string prefix = tempPrefix(name);
    if (!entry.starts_with(prefix)) return std::nullopt;
    entry.remove_prefix(prefix.size());
    if (entry.empty() || entry.front() < '0' || entry.front() > '9') return std::nullopt;
    long long pid = 0;
    unsigned n = 0;
    auto [afterPid, pidError] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
    if (pidError != std::errc() || afterPid == entry.data() || afterPid == entry.end() ||
        *afterPid != '-')
        return std::nullopt;
    auto [end, nError] = std::from_chars(afterPid + 1, entry.data() + entry.size(), n);
    if (nError != std::errc() || end == afterPid + 1 || end != entry.data() + entry.size())
        return std::nullopt;
    return pid;
}

// A save killed between creating its temporary file and the rename leaves the file behind.
void removeStaleTemps(const FileOps& ops, const SplitPath& target) {
    for (const std::string& entry : ops.list(target.folder)) {
        std::optional<long long> pid = tempOwner(entry, target.name);
        if (pid && *pid != ops.pid && ops.processGone(*pid)) ops.remove(join(target.folder, entry));
    }
}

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
                 const FileOps& ops) {
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory).message();
    std::string target;
    if (std::error_code err = ops.resolve(path, target)) return err.message();
    const SplitPath parts = split(target);
    removeStaleTemps(ops, parts);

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
                        const FileOps& ops) {
    try {
        return save(path, edit, seed, ops);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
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
