#pragma once

// Golden images: whole pictures kept as PNG files under tests/fixtures/.
// VARO_UPDATE_GOLDEN=1 in the environment rewrites the fixture from the actual picture; a
// mismatch writes the actual picture into the build folder, never into the source tree.

#include "gfx/image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varo::test {

// The picture in an 8-bit RGB PNG file, or nothing when the file is missing or unreadable.
std::optional<Image> ReadPng(const std::string& path);
// Writes the picture as an 8-bit RGB PNG file; false on any error.
bool WritePng(const std::string& path, const Image& image);

// Compares the picture with tests/fixtures/<name>.png. `updateHint` is the command that
// regenerates the fixture, shown in the failure message.
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         const std::string& updateHint);

} // namespace varo::test
