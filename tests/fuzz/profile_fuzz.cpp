// Feeds arbitrary bytes to the settings-file reader and writer as the content of VARO.INI.
#include "shell/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kSection = "V ARO";

struct Files {
    fs::path dir;
    std::string input, output;
};

void removeWorkDir();

const Files& files() {
    static const Files f = [] {
        // Every save fsyncs; on tmpfs that costs nothing, so runs reach far more inputs. The run
        // script names the folder so that it can remove what an aborted run leaves behind.
        std::error_code ec;
        const char* chosen = std::getenv("VARO_FUZZ_DIR");
        fs::path base = chosen                          ? fs::path(chosen)
                        : access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                        : fs::temp_directory_path(ec);
        std::string pattern = (base / "varo-profile-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        Files made{pattern, pattern + "/in.ini", pattern + "/VARO.INI"};
        return made;
    }();
    static const bool cleanup = std::atexit(removeWorkDir) == 0;
    (void)cleanup;
    return f;
}

void removeWorkDir() {
    std::error_code ec;
    fs::remove_all(files().dir, ec);
}

void put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "profile fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Files& f = files();

    put(f.input, bytes);
    varo::GetPrivateProfileIntA(kSection, "WEI", 30, f.input);
    varo::GetPrivateProfileIntA(kSection, "HISCORE", 1000, f.input);
    const std::string se = varo::GetPrivateProfileStringA(kSection, "SE", "True", 256, f.input);
    check(se.size() <= 255, "string longer than its buffer");
    varo::ParseBooleanText(se);
    varo::ParseBooleanText(bytes);

    // Values vary with the input so that their lengths and signs differ between runs.
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const int wei = static_cast<int>(hash % 1000) - 500;
    const auto hiscore = static_cast<std::int32_t>(hash);
    const std::string sound = hash & 1 ? "True" : "False";
    const std::vector<std::pair<std::string, std::string>> values = {
        {"WEI", std::to_string(wei)}, {"HISCORE", std::to_string(hiscore)}, {"SE", sound}};

    // Sane names and plain values must always read back, whatever the file held before.
    put(f.output, bytes);
    check(varo::WriteProfileValues(kSection, values, f.output).empty(), "save failed");
    check(varo::GetPrivateProfileIntA(kSection, "WEI", 30, f.output) ==
              static_cast<std::uint32_t>(wei),
          "WEI did not read back");
    check(varo::GetPrivateProfileIntA(kSection, "HISCORE", 1000, f.output) ==
              static_cast<std::uint32_t>(hiscore),
          "HISCORE did not read back");
    check(varo::GetPrivateProfileStringA(kSection, "SE", "", 256, f.output) == sound,
          "SE did not read back");

    const std::string saved = contents(f.output);
    check(varo::WriteProfileValues(kSection, values, f.output).empty(), "second save failed");
    check(contents(f.output) == saved, "saving the same values changed the file");
    return 0;
}
