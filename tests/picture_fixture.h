#pragma once

// The hashes the picture-identity script is held to, one block per text renderer in
// tests/fixtures/picture_identity.txt ("name key value..." lines).

#include "picture_script.h"

#include <cstdint>
#include <map>
#include <string>

namespace varo::test {

using Fixture = std::map<std::string, std::map<std::string, std::string>>;
Fixture ReadFixture();

std::string Hex(std::uint64_t v);

// Compares the recording with the fixture's block of that name, or rewrites the block when
// VARO_UPDATE_GOLDEN is set; extra lines (the fonts) go along.
void CheckOrRecord(const std::string& name, const Recording& r,
                   std::map<std::string, std::string> extra = {});

} // namespace varo::test
