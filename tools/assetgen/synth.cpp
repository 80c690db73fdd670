/*
 * Builds a crash sound as a complete 8-bit mono WAV in memory from a text file of named numbers.
 * ReadParams insists on the full set of keys before any sample is made. SynthesiseSound then mixes
 * held, low-passed noise with a sweeping sine, sample by sample, into doubles. The loudest sample
 * is known only after that loop, so scaling and conversion to bytes come last.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "assetgen.h"

namespace assetgen {

namespace {

struct SoundParams {
    std::map<std::string, double> values;
    fs::path file;
    double operator[](const std::string& key) const { return values.at(key); }
};

SoundParams ReadParams(const fs::path& file) {
    // Serves twice: a key outside this set is refused, and each key in it must appear in the file.
    // That is why at() in SoundParams finds every name used below.
    static const std::set<std::string> kKeys = {
        "seed",       "rate",        "samples",      "attack_ms",  "noise_level", "noise_decay",
        "hold_start", "hold_end",    "cutoff_start", "cutoff_end", "thump_level", "thump_start",
        "thump_end",  "thump_decay", "drive",        "peak",       "fade_ms"};
    SoundParams p{{}, file};
    std::istringstream in(ReadText(file));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string key;
        double value = 0;
        if (!(words >> key)) continue;
        if (!(words >> value) || !kKeys.count(key))
            throw SourceError(file, number, "expected: <known key> <number>");
        // A repeated key overwrites the earlier value.
        p.values[key] = value;
    }
    for (const std::string& key : kKeys)
        if (!p.values.count(key)) throw SourceError(file, 0, "missing '" + key + "'");
    return p;
}

// xorshift32: tiny, and the same sequence on every platform.
struct Noise {
    std::uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to between -1 and 1; a state of 2147483648 gives 0.
        return state / 2147483648.0 - 1.0;
    }
};

} // namespace

Bytes SynthesiseSound(const fs::path& file) {
    const SoundParams p = ReadParams(file);
    const double rate = p["rate"];
    const int count = int(p["samples"]);
    if (rate != 11025 || count != 8592)
        throw SourceError(file, 0, "the game plays 8592 samples at 11025/s");
    const double pi = std::numbers::pi;

    // Xorshift never leaves a state of zero, so the low bit is forced on. Seeds 6 and 7 therefore
    // sound the same.
    Noise noise{std::uint32_t(p["seed"]) | 1u};
    std::vector<double> v(count);
    double held = 0, low = 0, phase = 0;
    int holdLeft = 0;
    const int fade = int(p["fade_ms"] * rate / 1000);
    for (int n = 0; n < count; ++n) {
        const double t = n / rate;
        const double progress = double(n) / (count - 1);
        const double attack = std::min(1.0, t * 1000 / p["attack_ms"]);

        // Noise held for a growing number of samples turns a hiss into a crumbling rumble.
        if (holdLeft-- <= 0) {
            held = noise.Next();
            // The length counts the sample just drawn, hence the -1: a length of 3 stores 2, and
            // the next draw comes three samples later.
            holdLeft = int(std::lround(p["hold_start"] *
                                       std::pow(p["hold_end"] / p["hold_start"], progress))) -
                       1;
        }
        // Geometric sweep, equal ratios in equal times: from 4000 to 1000 it passes 2000 halfway.
        const double cutoff =
            p["cutoff_start"] * std::pow(p["cutoff_end"] / p["cutoff_start"], progress);
        // One-pole low-pass filter; low carries over from sample to sample.
        low += (1 - std::exp(-2 * pi * cutoff / rate)) * (held - low);
        const double crash = p["noise_level"] * std::exp(-p["noise_decay"] * t) * low;

        const double freq =
            p["thump_start"] * std::pow(p["thump_end"] / p["thump_start"], progress);
        // Phase is summed step by step because freq changes; sin(2 * pi * freq * t) would not
        // follow the sweep.
        phase += 2 * pi * freq / rate;
        const double thump = p["thump_level"] * std::exp(-p["thump_decay"] * t) * std::sin(phase);

        double s = attack * (crash + thump);
        s = std::tanh(p["drive"] * s);
        // The last sample lands exactly on zero. With fade at 0 the test never passes, so nothing
        // is divided by zero.
        if (n >= count - fade) s *= double(count - 1 - n) / fade;
        v[n] = s;
    }
    double top = 0;
    for (double s : v) top = std::max(top, std::abs(s));
    // A silent result gets gain 0 and becomes a flat line of 128s.
    const double gain = top > 0 ? p["peak"] / top : 0;

    // RIFF, fmt, fact and data headers, then one byte a sample. Reserving it all up front also
    // keeps GCC 12 from warning about the first insert into an empty vector.
    Bytes wav;
    wav.reserve(12 + (8 + 16) + (8 + 4) + 8 + std::size_t(count));
    auto put = [&wav](std::uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(std::uint8_t(x >> (8 * i)));
    };
    auto tag = [&wav](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the tag and itself: 8640 for a file of 8648 bytes.
    put(4 + (8 + 16) + (8 + 4) + (8 + count), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2);
    put(std::uint32_t(rate), 4);
    put(std::uint32_t(rate), 4); // bytes per second
    put(1, 2);                   // block align
    put(8, 2);
    tag("fact");
    put(4, 4);
    put(count, 4);
    tag("data");
    put(count, 4);
    // 8-bit WAV samples are unsigned with silence at 128, so full scale runs from 1 to 255.
    for (double s : v)
        wav.push_back(std::uint8_t(std::clamp<long>(128 + std::lround(127 * gain * s), 1, 255)));
    return wav;
}

} // namespace assetgen
