// The settings-file format on file images in memory: lookups, edits and encodings.
#include "shell/profile_format.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace std::string_literals;
using Values = std::vector<std::pair<std::string, std::string>>;

// The name has a blank inside it, so a match must trim the blanks around a header's name while
// keeping the ones within.
const std::string kSection = "V ARO";
// A string_view cannot be added to a string with +, so the tests wrap this in std::string before
// they put text after it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The result is unsigned although the default is an int: negative numbers come back modulo 2^32,
// so a stored -1 is expected as 4294967295.
std::uint32_t readInt(std::string_view file, std::string_view key, int def = 30) {
    return varo::ProfileInt(file, kSection, key, def);
}
// The size counts one place for a terminator, so at most size - 1 characters come back: 255 for
// the 256 used by default here.
std::string readString(std::string_view file, std::string_view key, std::size_t size = 256,
                       std::string_view def = "<default>") {
    return varo::ProfileString(file, kSection, key, def, size);
}
// The edited image; a refused edit must leave the image as it was.
std::string edited(std::string file, const Values& values) {
    // SetProfileValues edits its argument in place, so the input is copied first to have it for
    // the failure message.
    const std::string before = file;
    std::string reason = varo::SetProfileValues(file, kSection, values);
    // The fatal ASSERT macros work only in functions returning void. After a failure here the
    // image is still returned, and the caller's own comparison runs on it.
    EXPECT_EQ(reason, "") << before;
    return file;
}

// UTF-16 text from ASCII and explicit code units, with a byte-order mark.
std::string utf16(const std::vector<std::uint16_t>& units, bool bigEndian = false) {
    // Neither mark holds a NUL byte, so building the string from a plain literal keeps both bytes.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::uint16_t u : units) {
        // Splitting by arithmetic gives the same bytes whatever the byte order of the machine:
        // 0x771F becomes lo 0x1F and hi 0x77, stored as 1F 77 in little-endian and 77 1F in
        // big-endian.
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}
// Widens each character to one code unit, which is right for ASCII only: where char is signed, a
// byte from 0x80 up would be sign-extended, 0xE9 becoming 0xFFE9.
std::vector<std::uint16_t> units(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }
// The left operand is a copy that is extended and returned, so chained sums leave the named
// vectors unchanged. Argument-dependent lookup would search only std for these types; the tests
// find this operator because they share its namespace.
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a,
                                     const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Reading ----

TEST(ProfileFormat, ReadsIntegersAsThePlatformParsesThem) {
    // The prefixes 0x, 0o and 0b count in lower case only, so 0X1F stops after its leading 0.
    // Digits are taken up to the first one that does not fit the base: 0b1012 reads 101, which is
    // 5. Too large a number wraps at 32 bits, so 4294967297 gives 1. Text without a number gives
    // 0, while an empty, blank or missing value gives the default of 30.
    const struct {
        std::string line;
        std::uint32_t expected;
    } cases[] = {
        {"WEI=45", 45},
        {"WEI=+7", 7},
        {"WEI=-1", 4294967295u},
        {"WEI=12abc", 12},
        {"WEI=abc", 0},
        {"WEI=0x1F", 31},
        {"WEI=0X1F", 0},
        {"WEI=0o17", 15},
        {"WEI=0b1012", 5},
        {"WEI=-0x10", 0xFFFFFFF0u},
        {"WEI=4294967297", 1},
        {"WEI=0xFFFFFFFF", 4294967295u},
        {"WEI==5", 0},
        {"WEI=--5", 0},
        {"WEI=0x", 0},
        {"WEI=\"45\"", 45},
        {"WEI=\x01\x02 9", 9},
        {"WEI = 5 ; fast", 5},
        // Only 29 characters of the text count: the trailing 2 is cut off.
        {"WEI=" + std::string(28, '0') + "12", 1},
        {"WEI=", 30},
        {"WEI=   ", 30},
        {"WEI=\"\"", 30},
        {"WEI", 30},
        {"OTHER=5", 30},
    };
    // Each line gets a file of its own under the header, so no case can be answered by another
    // case's key.
    for (const auto& c : cases)
        EXPECT_EQ(readInt("[V ARO]\r\n" + c.line + "\r\n", "WEI"), c.expected) << c.line;
    // With an empty file the default itself must come back: 2^32 - 5 is 0xFFFFFFFB.
    EXPECT_EQ(readInt("", "WEI", -5), 0xFFFFFFFBu) << "a negative default wraps like a value";
}

// Blanks around a value go first, then one pair of quotes if both ends match, and the cut to size
// comes last. Blanks inside the quotes therefore survive. A key with an empty value gives an empty
// string, but a key without an equals sign gives the default, which is cut to size as well.
TEST(ProfileFormat, ReadsStringsTrimmedUnquotedAndCut) {
    const struct {
        // A std::string, since one case has a NUL inside its line. As a C string it would already
        // end at "Tr", and the case would pass without testing anything.
        std::string line;
        // Size 5 leaves four characters of "TrueTrue"; sizes 1 and 0 both leave none.
        std::size_t size;
        std::string expected;
        // Rows that give no fourth value fall back to this one.
        std::string def = "<default>";
    } cases[] = {
        {"SE=\"True\"", 256, "True"},
        {"SE='True'", 256, "True"},
        {"SE=\"True'", 256, "\"True'"},
        {"SE=\"", 256, "\""},
        {"SE=\"\"", 256, ""},
        {"SE=", 256, ""},
        {"SE", 256, "<default>"},
        {"SE=5 ; fast", 256, "5 ; fast"},
        {"SE = a = b", 256, "a = b"},
        {"SE=\t True \v\f\x1A", 256, "True"},
        {"SE=Tr\0ue"s, 256, "Tr"},
        {"SE=TrueTrue", 5, "True"},
        {"SE=True", 1, ""},
        {"SE=True", 0, ""},
        {"OTHER=1", 4, "<de"},
        // The default loses its trailing blanks, and only those.
        {"OTHER=1", 256, "default", "default  "},
        {"OTHER=1", 256, "  default", "  default"},
        {"OTHER=1", 256, "  default", "  default  "},
        {"OTHER=1", 256, "", "   "},
        {"SE", 256, "de fault", "de fault "},
        {"OTHER=1", 4, "def", "default  "},
        // A value keeps what it holds; the rule is the default's.
        {"SE=\"True  \"", 256, "True  ", "default  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readString("[V ARO]\r\n" + c.line + "\r\n", "SE", c.size, c.def), c.expected)
            << c.line << " size " << c.size << " default \"" << c.def << '"';
}

// The search does not go on after a first match that yields nothing: a bare WEI hides a later
// WEI=5, and a first [V ARO] without the key hides a second one that has it. A line with an
// opening bracket but no closing one is no header, so the section above it continues.
TEST(ProfileFormat, FindsOnlyTheFirstMatchingSectionAndKey) {
    const struct {
        const char* text;
        // Comparing this with the std::string that readString returns compares the characters, not
        // the pointers.
        const char* expected;
    } cases[] = {
        {"[v aro]\r\nwei=5\r\n", "5"},
        {"\t[ V ARO ]\t\r\n  WEI  =  5  \r\n", "5"},
        {"[V ARO] ; note\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n;WEI=7\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\nWEI=5 ; fast\r\n", "5 ; fast"},
        {"[OTHER]\r\nWEI=7\r\n[V ARO]\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n[\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\n[V ARO\r\nWEI=5\r\n", "5"},
        {"[V ARO]\r\nX=1\r\n[V ARO]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\nWEI\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\n[OTHER]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO]\r\nWEIX=5\r\n", "<default>"},
        {"WEI=5\r\n[V ARO]\r\n", "<default>"},
        {"[]\r\nWEI=5\r\n", "<default>"},
        {"[[V ARO]]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO] x]\r\nWEI=5\r\n", "<default>"},
        {"[V ARO\r\nWEI=5\r\n", "<default>"},
    };
    for (const auto& c : cases) EXPECT_EQ(readString(c.text, "WEI"), c.expected) << c.text;
}

TEST(ProfileFormat, ParsesEveryLineEndAndTheByteOrderMark) {
    const struct {
        // Failures print this name rather than the text, which may hold UTF-16 or bare control
        // characters.
        const char* name;
        std::string text;
    } cases[] = {
        {"CRLF", "[V ARO]\r\nWEI=5\r\nSE=False\r\n"},
        {"LF", "[V ARO]\nWEI=5\nSE=False\n"},
        {"CR", "[V ARO]\rWEI=5\rSE=False\r"},
        {"mixed runs", "[V ARO]\n\r\r\nWEI=5\r\r\n\n\nSE=False"},
        {"no final line end", "[V ARO]\r\nWEI=5\r\nSE=False"},
        {"byte-order mark", std::string(kBom) + "[V ARO]\r\nWEI=5\r\nSE=False\r\n"},
        {"end-of-file mark", "[V ARO]\r\nWEI=5\r\nSE=False\r\n\x1A"},
        {"end-of-file mark on the value", "[V ARO]\r\nWEI=5\r\nSE=False\x1A"},
        {"UTF-16 little-endian", utf16(units("[V ARO]\r\nWEI=5\r\nSE=False\r\n"))},
        {"UTF-16 big-endian", utf16(units("[V ARO]\nWEI=5\nSE=False"), true)},
    };
    // Every case must give the same two values, so the table needs no expected column. SE comes
    // last in each text, which puts its value next to whatever ends the file.
    for (const auto& c : cases) {
        EXPECT_EQ(readInt(c.text, "WEI"), 5u) << c.name;
        EXPECT_EQ(readString(c.text, "SE"), "False") << c.name;
    }
}

// ---- Editing ----

TEST(ProfileFormat, CreatesAFreshFileInCrlfForm) {
    // New keys are written in the order of the list, not sorted.
    EXPECT_EQ(edited("", {{"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "True"}}),
              "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n");
}

TEST(ProfileFormat, EditsInPlaceAndKeepsEveryOtherByte) {
    // WEI and HISCORE also stand in other sections here, where an edit that ignored section bounds
    // would change them.
    const std::string before = std::string(kBom) +
                               "; VARO settings\n[Keys]\nWEI=99\n\n"
                               "[V ARO]\n; wait in ms\nwei = 16 ; fast\nColour=blue\nSE\n\n"
                               "[Other]\nHISCORE=5\n";
    // "; fast" disappears because it is part of the value, as the reading tests show, while the
    // spelling "wei" and the blanks around its equals sign stay. The added HISCORE line ends in
    // CRLF even though the other lines end in LF, and it goes before the blank line that closes
    // the section.
    const std::string after = std::string(kBom) +
                              "; VARO settings\n[Keys]\nWEI=99\n\n"
                              "[V ARO]\n; wait in ms\nwei = 30\nColour=blue\nSE=False\n"
                              "HISCORE=1000\r\n\n"
                              "[Other]\nHISCORE=5\n";
    EXPECT_EQ(edited(before, {{"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "False"}}), after);
}

// A new key goes behind the last non-blank line of the first matching section, and without such a
// section a new one is added at the end of the file. If the text before it has no line end, one is
// written first: "[X]\nA=1" gains "\r\n" before the new header. Keys above the first header belong
// to no section, so they are left alone.
TEST(ProfileFormat, PlacesNewKeysAndSections) {
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"after the last non-blank line", "[V ARO]\nWEI=5\n\n\n[X]\nA=1\n",
         "[V ARO]\nWEI=5\nSE=True\r\n\n\n[X]\nA=1\n"},
        {"after a closing comment", "[V ARO]\nWEI=5\n; end\n\n",
         "[V ARO]\nWEI=5\n; end\nSE=True\r\n\n"},
        {"after a last line without line end", "[V ARO]\r\nWEI=5",
         "[V ARO]\r\nWEI=5\r\nSE=True\r\n"},
        {"after a lone header", "[V ARO]", "[V ARO]\r\nSE=True\r\n"},
        {"into the first matching section", "[V ARO]\nA=1\n[V ARO]\nSE=False\n",
         "[V ARO]\nA=1\nSE=True\r\n[V ARO]\nSE=False\n"},
        {"over the first of duplicate keys", "[V ARO]\nSE=1\nSE=2\n", "[V ARO]\nSE=True\nSE=2\n"},
        {"into an empty value", "[V ARO]\nSE=\n", "[V ARO]\nSE=True\n"},
        {"after a bare key", "[V ARO]\r\n SE \r\n", "[V ARO]\r\n SE=True \r\n"},
        {"new section after a final line end", "[X]\nA=1\n", "[X]\nA=1\n[V ARO]\r\nSE=True\r\n"},
        {"new section after a file without one", "[X]\nA=1", "[X]\nA=1\r\n[V ARO]\r\nSE=True\r\n"},
        {"new section, key only before any header", "SE=False\n",
         "SE=False\n[V ARO]\r\nSE=True\r\n"},
        {"new section after a byte-order mark", std::string(kBom),
         std::string(kBom) + "[V ARO]\r\nSE=True\r\n"},
    };
    for (const auto& c : cases) {
        const std::string after = edited(c.before, {{"SE", "True"}});
        EXPECT_EQ(after, c.after) << c.name;
        // Reading back checks that the place written is the one a lookup finds; with duplicate
        // keys or sections, both must choose the first.
        EXPECT_EQ(readString(after, "SE"), "True") << c.name;
    }
}

TEST(ProfileFormat, WritingTheSameValuesAgainChangesNothing) {
    const Values values = {{"WEI", "30"}, {"HISCORE", "1000"}, {"SE", "True"}};
    // The LF line ends, the blanks around the equals sign and the missing final line end must all
    // survive: values that already match are no reason to tidy the file. The save-sequence test in
    // profile_test.cpp relies on this, since an unchanged image must lead to no new file.
    const std::string handEdited = "[V ARO]\nWEI = 30\n\n;x\nHISCORE=1000\nSE=True";
    EXPECT_EQ(edited(handEdited, values), handEdited);
    const std::string first = edited("", values);
    EXPECT_EQ(edited(first, values), first);
}

// Written as they are, these would change the file's structure: the value "1\r\n[X]" would open a
// new section, the key "A=B" would read back as key A with the value "B=1", and ";X" would become
// a comment.
TEST(ProfileFormat, RefusesNamesAndValuesThatWouldReadBackAsSomethingElse) {
    const struct {
        std::string section;
        // The row with WEI=30 before the bad key "A=B" checks that an edit is all or nothing: the
        // valid first pair must not be applied either.
        Values values;
        const char* reason;
    } cases[] = {
        {"V ARO", {{"WEI", "1\r\n[X]"}}, "Line break in value"},
        {"V ARO", {{"WEI", "1\n"}}, "Line break in value"},
        {"V ARO", {{"WEI", "30"}, {"A=B", "1"}}, "Invalid key name"},
        {"V ARO", {{"[X]", "1"}}, "Invalid key name"},
        {"V ARO", {{";X", "1"}}, "Invalid key name"},
        {"V ARO", {{" ", "1"}}, "Invalid key name"},
        {"V ARO", {{"W\0EI"s, "1"}}, "Invalid key name"},
        {"V\nARO", {{"WEI", "1"}}, "Invalid section name"},
    };
    const std::string old = "[V ARO]\r\nWEI=5\r\n";
    for (const auto& c : cases) {
        // A fresh copy for each case, so that a change made by one cannot show up in the next.
        std::string file = old;
        EXPECT_EQ(varo::SetProfileValues(file, c.section, c.values), c.reason) << c.reason;
        EXPECT_EQ(file, old) << "a refused edit changed the image";
    }
}

// ---- UTF-16 files: read, and edited in their own encoding ----

TEST(ProfileFormat, EditsAUtf16FileInItsOwnEncodingKeepingEveryOtherLine) {
    // A comment in Japanese, a character outside the basic plane and a lone surrogate must all
    // come back exactly as they were.
    const auto comment =
        units("; ") + std::vector<std::uint16_t>{0x8A2D, 0x5B9A, 0xD83D, 0xDE80, 0xDC00, 0xD800} +
        units("\r\n");
    // [Other] has an SE of its own, which must keep its 1 while [V ARO] gains a separate one.
    const std::string before =
        utf16(comment + units("[V ARO]\r\nWEI=16\r\nColour=blue\r\n\r\n[Other]\r\nSE=1\r\n"));
    const std::string after = utf16(
        comment +
        units("[V ARO]\r\nWEI=30\r\nColour=blue\r\nHISCORE=520\r\nSE=False\r\n\r\n[Other]\r\nSE=1"
              "\r\n"));
    const std::string saved = edited(before, {{"WEI", "30"}, {"HISCORE", "520"}, {"SE", "False"}});
    EXPECT_EQ(saved, after);
    // The default passed in is 1000, so a key that was written but cannot be found would not pass
    // as 520.
    EXPECT_EQ(readInt(saved, "HISCORE", 1000), 520u);

    // An odd last byte is half a code unit and belongs to no line. It has to stay behind the text
    // even when the text grows, as it does here from "0" to "True".
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"byte-order mark only", utf16({}), utf16(units("[V ARO]\r\nSE=True\r\n"))},
        {"big-endian", utf16(units("[V ARO]\nSE=0\n"), true),
         utf16(units("[V ARO]\nSE=True\n"), true)},
        {"an odd last byte stays last", utf16(units("[V ARO]\r\nSE=0\r\n")) + "\x41",
         utf16(units("[V ARO]\r\nSE=True\r\n")) + "\x41"},
        {"a value of other characters",
         utf16(units("[V ARO]\r\nSE=") + std::vector<std::uint16_t>{0x771F} + units("\r\n")),
         utf16(units("[V ARO]\r\nSE=True\r\n"))},
    };
    for (const auto& c : cases) EXPECT_EQ(edited(c.before, {{"SE", "True"}}), c.after) << c.name;
}

TEST(ProfileFormat, Utf16ValuesReadAsUtf8) {
    // 0x771F takes three bytes in UTF-8. 0xD83D and 0xDE80 are a surrogate pair for the single
    // code point 0x1F680, which takes four; converting the halves one by one would give six wrong
    // bytes.
    const std::string file =
        utf16(units("[V ARO]\r\nSE=") + std::vector<std::uint16_t>{0x771F, 0xD83D, 0xDE80} +
              units("\r\nWEI=\"7\"\r\n"));
    EXPECT_EQ(readString(file, "SE"), "\xE7\x9C\x9F\xF0\x9F\x9A\x80");
    // Quotes are removed from a UTF-16 value just as from a byte value.
    EXPECT_EQ(readInt(file, "WEI"), 7u);
    // Bytes that are no UTF-8 (only a caller's value can hold them) stand for themselves.
    EXPECT_EQ(edited(utf16({}), {{"SE", "\xE0\x80\x80\xFF"}}),
              utf16(units("[V ARO]\r\nSE=") + std::vector<std::uint16_t>{0xE0, 0x80, 0x80, 0xFF} +
                    units("\r\n")));
}

// ---- Hostile files: no crash or hang, defaults where nothing can be read, and edits work ----

TEST(ProfileFormat, SurvivesHostileFiles) {
    // The standard fixes this generator's output for a given seed, so the noise is the same on
    // every run and platform.
    std::mt19937 random(1);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The first WEI differs from all the repeats, so a lookup that took any later one would return
    // 9 instead of 7.
    std::string duplicates = "[V ARO]\r\nWEI=7\r\n";
    for (int i = 0; i < 100000; ++i) duplicates += "WEI=9\r\n";

    const struct {
        const char* name;
        std::string text;
        // 30, 1000 and "True" are the defaults the loop passes in, so a row with all three expects
        // nothing to be found. Zeros mean that a value was found but held no number, as with
        // "WEI==5", whose value is "=5".
        std::uint32_t wei, hiscore;
        std::string se;
    } cases[] = {
        {"empty", "", 30, 1000, "True"},
        {"byte-order mark only", std::string(kBom), 30, 1000, "True"},
        {"random bytes", noise, 30, 1000, "True"},
        {"random UTF-16", "\xFF\xFE" + noise, 30, 1000, "True"},
        {"NUL bytes", "\0WEI=1\r\n[V ARO]\r\nW\0EI=2\r\nWEI=4\0 2\r\nSE=Fa\0lse\r\n"s, 4, 1000,
         "Fa"},
        {"10 MB line", "[V ARO]\r\nSE=" + std::string(10 << 20, 'x'), 30, 1000,
         std::string(255, 'x')},
        {"a million blank lines", "[V ARO]" + std::string(1000000, '\n') + "WEI=5", 5, 1000,
         "True"},
        {"100,000 duplicate keys", duplicates, 7, 1000, "True"},
        {"bracket junk", "[\r\n[]\r\n[[V ARO]]\r\n[V ARO\r\nWEI=1\r\n", 30, 1000, "True"},
        {"equals junk", "[V ARO]\r\n=\r\n==\r\nWEI==5\r\nHISCORE=--5\r\nSE=0x\r\n", 0, 0, "0x"},
        {"quote junk", "[V ARO]\r\nWEI=\"\r\nHISCORE='12'\r\nSE=\"True'\r\n", 0, 12, "\"True'"},
    };
    // None of these equals a value expected before the edit or a default used after it, so a stale
    // or failed lookup cannot pass for a saved value.
    const Values saved = {{"WEI", "45"}, {"HISCORE", "123456"}, {"SE", "False"}};
    for (const auto& c : cases) {
        EXPECT_EQ(readInt(c.text, "WEI"), c.wei) << c.name;
        EXPECT_EQ(readInt(c.text, "HISCORE", 1000), c.hiscore) << c.name;
        EXPECT_EQ(readString(c.text, "SE", 256, "True"), c.se) << c.name;

        // The edit must succeed on the same damaged image, and its result must be readable again,
        // even where the section was missing and had to be added behind noise.
        const std::string after = edited(c.text, saved);
        EXPECT_EQ(readInt(after, "WEI"), 45u) << c.name;
        EXPECT_EQ(readInt(after, "HISCORE"), 123456u) << c.name;
        EXPECT_EQ(readString(after, "SE"), "False") << c.name;
    }
}

// ---- Text to boolean ----

TEST(ParseBooleanText, ConvertsAsTheOldRuntimeDid) {
    // Besides the two words in any letter case, a number counts as true unless it is zero. It is
    // not rounded first, so 0.5 is true, while 0e3 is 0 times 1000 and so false. &H and &O
    // introduce hexadecimal and octal digits. The whole text must fit: "1x", "Truee" and "&O8"
    // give no result.
    const struct {
        const char* text;
        // An empty optional means the text is no boolean at all, which must stay distinct from
        // false.
        std::optional<bool> expected;
    } cases[] = {
        {"True", true},
        {"true", true},
        {"TRUE", true},
        {" True ", true},
        {"False", false},
        {"fAlSe", false},
        {"1", true},
        {"-1", true},
        {"2", true},
        {"0", false},
        {" 0 ", false},
        {"+0", false},
        {"0.5", true},
        {"0.0", false},
        {"1e3", true},
        {"0e3", false},
        {"&H10", true},
        {"&h0", false},
        {"&O7", true},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"on", std::nullopt},
        {"garbage", std::nullopt},
        {"1x", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"Truee", std::nullopt},
        {"&H", std::nullopt},
        {"&HG", std::nullopt},
        {"&O8", std::nullopt},
    };
    // The optionals are compared whole, so false does not match an empty one. The quotes in the
    // message make blanks around the text visible.
    for (const auto& c : cases)
        EXPECT_EQ(varo::ParseBooleanText(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
