#pragma once

// The game keeps text as UTF-8; the wide Win32 calls take UTF-16.

#include <string>
#include <string_view>

namespace varo {

std::wstring Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::wstring_view utf16);

} // namespace varo
