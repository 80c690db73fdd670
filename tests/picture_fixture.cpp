/*
 * Keeps the hashes of scripted runs in a text file and holds new runs to them. CheckOrRecord turns
 * a Recording into strings through Entries, reads the whole file with ReadFixture, and then either
 * replaces the block of the given name and writes everything back, or compares the two. The file
 * is the only state carried between runs, so what WriteFixture puts out must read back unchanged.
 */
#include "picture_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varo::test {
namespace {

const std::string kFixture = std::string(VARO_SOURCE_DIR) + "/tests/fixtures/picture_identity.txt";

// Opening the stream empties the file, so f must hold the blocks of the other names too.
void WriteFixture(const Fixture& f) {
    std::ofstream out(kFixture);
    out << "# Hashes of every presented window picture of tests/picture_identity_test.cpp.\n"
           "# Rewrite only on purpose: VARO_UPDATE_GOLDEN=1 ctest -R PictureIdentity\n";
    for (const auto& [name, entries] : f)
        for (const auto& [key, value] : entries) out << name << ' ' << key << ' ' << value << '\n';
}

std::map<std::string, std::string> Entries(const Recording& r) {
    std::string checks;
    for (std::uint64_t c : r.checkpoints) {
        if (!checks.empty()) checks += ' ';
        checks += Hex(c);
    }
    return {{"presents", std::to_string(r.presents)}, {"hash", Hex(r.last)}, {"every250", checks}};
}

} // namespace

Fixture ReadFixture() {
    Fixture f;
    std::ifstream in(kFixture);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, key, value;
        if (line.empty() || line[0] == '#' || !(words >> name >> key)) continue;
        // The value is the rest of the line, since every250 holds several hashes parted by blanks.
        std::getline(words >> std::ws, value);
        f[name][key] = value;
    }
    return f;
}

std::string Hex(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

void CheckOrRecord(const std::string& name, const Recording& r,
                   std::map<std::string, std::string> extra) {
    EXPECT_GE(r.gameOvers, 1) << "the script never lost the game";
    EXPECT_GT(r.flashes, 6) << "no damage flash was shown";
    EXPECT_GE(r.menuPictures, 4) << "no drop-down menu was shown";
    auto actual = Entries(r);
    // insert leaves keys already present alone, so extra cannot replace a hash.
    actual.insert(extra.begin(), extra.end());
    Fixture f = ReadFixture();
    if (std::getenv("VARO_UPDATE_GOLDEN")) {
        f[name] = actual;
        WriteFixture(f);
        return;
    }
    // Leaves the function here; otherwise f[name] would quietly create an empty block.
    ASSERT_TRUE(f.count(name)) << "no recorded hashes for " << name << " in " << kFixture;
    auto& want = f[name];
    EXPECT_EQ(actual["presents"], want["presents"]) << "the script took another course";
    EXPECT_EQ(actual["hash"], want["hash"]) << "some presented picture changed";
    std::istringstream a(actual["every250"]), w(want["every250"]);
    std::string x, y;
    // A mismatch at the second hash has n = 500 and names presents 251..500.
    for (int n = kCheckEvery; a >> x && w >> y; n += kCheckEvery)
        if (x != y) {
            ADD_FAILURE() << "the first changed picture is among presents " << n - kCheckEvery + 1
                          << ".." << n;
            break;
        }
}

} // namespace varo::test
