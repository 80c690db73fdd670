#pragma once

#include "shell/file_ops.h"
#include "shell/profile_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varo {

// The settings file on the disk: the private-profile calls of the original platform, and the
// safe save they rest on. None of these functions throws; a file that cannot be read yields the
// defaults.

// The file's bytes; nothing for a missing, unreadable, oversized or non-regular file.
std::optional<std::string> ReadProfileFile(const std::string& path,
                                           const FileOps& ops = SystemFileOps());

// Changes the whole file image in place; returns an empty string, or why the save is abandoned.
using ProfileEdit = std::function<std::string(std::string& bytes)>;

// Folds the file image a save made without the lock (`claim`) into `bytes`, as if that save had
// come after the one `bytes` holds.
using ProfileMerge = std::function<void(std::string& bytes, std::string_view claim)>;

// Saves edit(the file as it is now) as one new file that replaces the old one in a single step:
// a temporary file in the same folder, with the old file's owner, group and mode, written, synced
// and renamed over the old one, then the folder synced. From reading the file to the rename the
// save holds a lock that every save of this file takes (".NAME.lock" beside it), and under it
// first removes the temporary files of this naming that killed saves left behind. Symbolic links
// are followed to their target, unless another user may have planted them; a target that is not
// a regular file is refused. Where there is no file yet, the edit starts from `seed`. Returns an
// empty string on success, otherwise a short reason, and then the old file is untouched and no
// temporary file is left.
//
// A lock that another process holds for longer than ops.lockWait (a copy stopped in its save, or
// anyone who can read the lock file) is gone without, and `unlocked` receives why. With `merge`,
// only the lock's holder ever replaces the file: a save that could not have the lock leaves its
// new file beside it instead, a claim (".NAME.unlocked-<pid>-<n>"), which the holder, once its
// own rename is done, and every later save fold in with `merge` and then remove. Without
// `merge` the save goes ahead without the lock. A lock that cannot be had at all (a file system
// without locks) is also gone without.
std::string SaveProfile(const std::string& path, const ProfileEdit& edit,
                        std::string_view seed = {}, const FileOps& ops = SystemFileOps(),
                        std::string* unlocked = nullptr, const ProfileMerge& merge = {});

// The file's bytes with the claims beside it folded in, as the next save will fold them.
std::optional<std::string> ReadProfileWithClaims(const std::string& path, const ProfileMerge& merge,
                                                 const FileOps& ops = SystemFileOps());

// Runs work(held) under the lock that SaveProfile takes, on ".NAME.lock" in the folder, for files
// that are saved another way (the recorded games); `held` is false when the lock could not be
// had within ops.lockWait, and `unlocked` then receives why.
void WithSaveLock(const std::string& folder, std::string_view name, const FileOps& ops,
                  const std::function<void(bool held)>& work, std::string* unlocked = nullptr);

// The private-profile call the game makes itself (for SCALE), as ProfileInt on the file's bytes.
std::uint32_t GetPrivateProfileIntA(std::string_view section, std::string_view key, int def,
                                    const std::string& path);

// Only the tests call the rest: they read and write a file key by key, as the original
// program's calls did, to show that the game's own reading and saving agree with them.

// Sets several keys of one section with one SaveProfile; every other byte stays as it was.
std::string WriteProfileValues(std::string_view section, ProfileValues values,
                               const std::string& path);
// As ProfileString on the file's bytes.
std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, std::size_t bufferSize,
                                     const std::string& path);
// Sets one key with the same safe save as WriteProfileValues; true on success.
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path);

} // namespace varo
