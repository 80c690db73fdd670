// This compiler has no libpng: the golden picture is compared by the Linux build only, and the
// Windows run leaves out the tests that need it. Called anyway, these fail loudly.

#include "golden.h"

namespace varo::test {

std::optional<Image> ReadPng(const std::string&) { return std::nullopt; }

bool WritePng(const std::string&, const Image&) { return false; }

::testing::AssertionResult MatchesGolden(const Image&, const std::string& name,
                                         const std::string&) {
    return ::testing::AssertionFailure() << "no PNG support in this build to compare " << name;
}

} // namespace varo::test
