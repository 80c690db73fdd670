#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace varo {

// The private-profile (INI) format on the bytes of a whole file, read and edited the way the
// original platform's calls treat a file, so one written by the original game or edited by hand
// loads the same. Nothing here touches the disk and nothing throws but std::bad_alloc.
//
// A file that starts with a UTF-16 byte-order mark is read and edited in its own encoding; any
// other file is taken byte for byte (a UTF-8 byte-order mark is skipped).

using ProfileValues = std::span<const std::pair<std::string, std::string>>;

// The value of the first matching key in the first matching section: trimmed, cut at a NUL, with
// one pair of matching quotes removed. Nothing when the section or key is missing or the key has
// no '='.
std::optional<std::string> FindProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key);

// GetPrivateProfileStringA on a file image: the value, or `def` with its trailing spaces removed,
// cut to bufferSize - 1 characters.
std::string ProfileString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view def, std::size_t bufferSize);

// GetPrivateProfileIntA on a file image: at most 29 characters of the text count; leading
// characters up to ' ' skipped, optional sign, lower-case 0x/0o/0b prefixes, digits up to the
// first non-digit, wrapping modulo 2^32. An empty or missing value gives `def`.
std::uint32_t ProfileInt(std::string_view file, std::string_view section, std::string_view key,
                         int def);

// Sets keys of one section in place: the first matching key's value is replaced, a missing key
// goes after its section's last non-blank line, a missing section at the end; every other byte
// stays. Returns an empty string, or the reason nothing was changed (a name or value that would
// read back as something else).
std::string SetProfileValues(std::string& file, std::string_view section, ProfileValues values);

// "True"/"False" in any case, or a number (non-zero is true); anything else has no boolean value.
std::optional<bool> ParseBooleanText(std::string_view text);

} // namespace varo
