#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace varo {

// The settings file in the private-profile (INI) format, read and written the way the original
// platform's calls treat it, so a file written by the original game or edited by hand loads the
// same. None of these functions throws; a file that cannot be read yields the defaults.

// The value read as text (at most 29 characters) and parsed as an integer: leading characters up to
// ' ' skipped, optional sign, lower-case 0x/0o/0b prefixes, digits up to the first non-digit,
// wrapping modulo 2^32. A missing file, section or key, or an empty value, gives `def`.
std::uint32_t GetPrivateProfileIntA(std::string_view section, std::string_view key, int def,
                                    const std::string& path);

// The value, trimmed and with one pair of matching quotes removed, cut to bufferSize - 1
// characters; `def` (cut the same way) when the file, section or key is missing or the key has no
// '='.
std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, std::size_t bufferSize,
                                     const std::string& path);

// Sets one key with the same safe commit as WriteProfileValues; true on success.
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path);

// Sets several keys of one section and commits them as one new file that replaces the old one
// atomically (temporary file in the same folder, old permissions kept, fsync, rename, fsync of the
// folder). A symbolic link is followed to its target; a target that is not a regular file is
// refused. Every byte other than the values set stays as it was. Returns an empty string on
// success, otherwise a short reason, and then the old file is untouched and no temporary file is
// left.
std::string WriteProfileValues(std::string_view section,
                               std::span<const std::pair<std::string, std::string>> values,
                               const std::string& path);

// "True"/"False" in any case, or a number (non-zero is true); anything else has no boolean value.
std::optional<bool> ParseBooleanText(std::string_view text);

} // namespace varo
