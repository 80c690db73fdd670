#pragma once
#include <cstdint>
#include <span>
#include <string_view>
namespace varo {
// The bytes of a resource built into the executable: type "BITMAP" with id 10 (tile sheet) or 11
// (sprite sheet), type "MAP" id 16 (course), type "STG_SOUND" id 16 (hit sound). Empty when absent.
std::span<const std::uint8_t> FindResource(std::string_view type, int id);
} // namespace varo
