// Feeds arbitrary bytes to the settings-file format as the content of VARO.INI, in memory.
#include "shell/profile_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kSection = "V ARO";

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "profile fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    varo::ProfileInt(bytes, kSection, "WEI", 30);
    varo::ProfileInt(bytes, kSection, "HISCORE", 1000);
    const std::string se = varo::ProfileString(bytes, kSection, "SE", "True", 256);
    check(se.size() <= 255, "string longer than its buffer");
    varo::ParseBooleanText(se);
    varo::ParseBooleanText(bytes);

    // An edit that sets nothing must give back every byte, whatever the encoding.
    std::string untouched = bytes;
    check(varo::SetProfileValues(untouched, kSection, {}).empty(), "empty edit refused");
    check(untouched == bytes, "an empty edit changed the file");

    // Values vary with the input so that their lengths and signs differ between runs.
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const int wei = static_cast<int>(hash % 1000) - 500;
    const auto hiscore = static_cast<std::int32_t>(hash);
    const std::string sound = hash & 1 ? "True" : "False";
    const std::vector<std::pair<std::string, std::string>> values = {
        {"WEI", std::to_string(wei)}, {"HISCORE", std::to_string(hiscore)}, {"SE", sound}};

    // Sane names and plain values must always read back, whatever the file held before.
    std::string saved = bytes;
    check(varo::SetProfileValues(saved, kSection, values).empty(), "edit refused");
    check(varo::ProfileInt(saved, kSection, "WEI", 30) == static_cast<std::uint32_t>(wei),
          "WEI did not read back");
    check(varo::ProfileInt(saved, kSection, "HISCORE", 1000) == static_cast<std::uint32_t>(hiscore),
          "HISCORE did not read back");
    check(varo::ProfileString(saved, kSection, "SE", "", 256) == sound, "SE did not read back");
    check(saved.starts_with(bytes.substr(0, 2)), "the edit lost the byte-order mark");

    std::string again = saved;
    check(varo::SetProfileValues(again, kSection, values).empty(), "second edit refused");
    check(again == saved, "setting the same values changed the file");
    return 0;
}
