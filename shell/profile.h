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

// Saves edit(the file as it is now) as one new file that replaces the old one in a single step:
// a temporary file in the same folder, with the old file's owner, group and mode, written, synced
// and renamed over the old one, then the folder synced. From reading the file to the rename the
// save holds a lock that every save of this file takes (".NAME.lock" beside it), and under it
// first removes the temporary files of this naming that killed saves left behind. A lock that
// cannot be had within ops.lockWait (another copy stopped in its save, a file system without
// locks) is gone without, sweeping nothing; `unlocked` then receives why. Symbolic links are
// followed to their target, unless another user may have planted them; a target that is not a
// regular file is refused. Where there is no file yet, the edit starts from `seed`. Returns an
// empty string on success, otherwise a short reason, and then the old file is untouched and no
// temporary file is left.
std::string SaveProfile(const std::string& path, const ProfileEdit& edit,
                        std::string_view seed = {}, const FileOps& ops = SystemFileOps(),
                        std::string* unlocked = nullptr);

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
