// Sound output through SDL's disk driver, which writes the mixed output to a file.

#include "assets/resources.h"
#include "gfx/sdl/audio.h"
#include "gfx/sdl/sdl_toolkit.h"
#include "sdl_dummy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varo {
namespace {

// An 11025 Hz unsigned 8-bit mono WAV image holding one constant level.
std::vector<std::uint8_t> constantWav(std::uint8_t level, std::uint32_t samples) {
    // The header is a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data chunk header.
    // Filling the whole vector with the level leaves the samples finished, and the writes below
    // replace each of the 44 header bytes.
    std::vector<std::uint8_t> w(44 + samples, level);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        // WAV fields are little-endian, so the low byte goes first: 11025 is 0x2B11 and is stored
        // as 0x11, 0x2B, 0, 0.
        for (int i = 0; i < bytes; ++i) w[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto tag = [&](std::size_t at, const char* t) { std::memcpy(&w[at], t, 4); };
    tag(0, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 + samples - 8.
    put(4, 36 + samples, 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put(16, 16, 4);
    put(20, 1, 2); // PCM
    put(22, 1, 2); // mono
    put(24, 11025, 4);
    put(28, 11025, 4);
    put(32, 1, 2);
    put(34, 8, 2);
    tag(36, "data");
    put(40, samples, 4);
    return w;
}

struct LevelRun {
    std::uint8_t level;
    std::size_t length;
};

std::vector<LevelRun> runsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<LevelRun> runs;
    for (std::uint8_t b : bytes) {
        // A new run starts at length 0 and the line below counts its first byte, so 80 80 C0 gives
        // {80, 2}, {C0, 1}. Empty input gives no runs.
        if (runs.empty() || runs.back().level != b) runs.push_back({b, 0});
        ++runs.back().length;
    }
    return runs;
}

TEST(SdlAudio, NewPlayCutsTheSoundStillPlaying) {
    std::string out = std::string(VARO_BINARY_DIR) + "/sdl_audio_test_output.raw";
    std::remove(out.c_str());
    // SDL reads these variables when audio starts, so they are set before the toolkit exists. The
    // final 1 overwrites the dummy driver that sdl_dummy.h may have chosen.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Faster than real time, yet slow enough that a ten-second sound is still playing after
    // the short pause below (each 128-sample period takes 2 ms).
    setenv("SDL_DISKAUDIODELAY", "2", 1);

    // At 11025 Hz these are 10 s and about 0.18 s of sound. At 2 ms a period the long one needs
    // about 1.7 s, and the short one, 15.6 periods, about 32 ms, well within the 150 ms pause.
    constexpr std::uint32_t kLong = 110250;
    constexpr std::uint32_t kShort = 2000;
    auto high = constantWav(0xC0, kLong);
    auto low = constantWav(0x40, kShort);
    {
        // The scope destroys the toolkit before the output file is read back.
        auto tk = CreateSdlToolkit({1});
        ASSERT_NE(tk, nullptr);
        tk->PlaySound(high);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        tk->PlaySound(low);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::ifstream f(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::remove(out.c_str());

    // Silence, part of the high sound, the whole low sound, silence again.
    std::vector<LevelRun> runs = runsOf(bytes);
    ASSERT_GE(runs.size(), 3u) << bytes.size() << " bytes";
    // 0x80 is the midpoint of unsigned 8-bit sound, which is silence. A leading run of it is
    // optional.
    std::size_t i = runs[0].level == 0x80 ? 1 : 0;
    ASSERT_LT(i + 1, runs.size());
    EXPECT_EQ(runs[i].level, 0xC0);
    EXPECT_GT(runs[i].length, 0u);
    // Fewer samples than the sound holds shows that it was cut. The exact length of the low run
    // shows that none of it was lost or repeated.
    EXPECT_LT(runs[i].length, kLong);
    EXPECT_EQ(runs[i + 1].level, 0x40);
    EXPECT_EQ(runs[i + 1].length, kShort);
    for (std::size_t k = i + 2; k < runs.size(); ++k) EXPECT_EQ(runs[k].level, 0x80);
}

double periodMs(const SDL_AudioSpec& s) { return 1000.0 * s.samples / s.freq; }

TEST(SdlAudio, AsksForTheDevicesOwnRateWithAPeriodOfAboutTenMilliseconds) {
    struct Case {
        int freq;
        SDL_AudioFormat format;
        int channels;
        int samples;
    };
    for (Case c : {Case{48000, AUDIO_F32SYS, 2, 512}, Case{44100, AUDIO_S16SYS, 2, 512},
                   Case{96000, AUDIO_S32SYS, 6, 1024}, Case{22050, AUDIO_S16SYS, 1, 256},
                   Case{8000, AUDIO_U8, 1, 64}}) {
        SDL_AudioSpec own{};
        own.freq = c.freq;
        own.format = c.format;
        own.channels = static_cast<Uint8>(c.channels);
        SDL_AudioSpec want = AudioRequest(&own);
        EXPECT_EQ(want.freq, c.freq);
        EXPECT_EQ(want.format, c.format) << c.freq;
        EXPECT_EQ(want.channels, c.channels) << c.freq;
        EXPECT_EQ(want.samples, c.samples) << c.freq;
        EXPECT_LE(periodMs(want), kMaxAudioPeriodMs) << c.freq;
        // A period above half the limit cannot be doubled without passing it. At 48000 Hz, 512
        // samples last 10.7 ms and 1024 would last 21.3 ms.
        EXPECT_GT(periodMs(want), kMaxAudioPeriodMs / 2.0) << c.freq;
    }
    // A driver that names no rate of its own plays the sound as it is stored.
    SDL_AudioSpec want = AudioRequest(nullptr);
    EXPECT_EQ(want.freq, 11025);
    EXPECT_EQ(want.format, AUDIO_U8);
    EXPECT_EQ(want.channels, 1);
    EXPECT_EQ(want.samples, 128);
}

TEST(SdlAudio, TheDummyDeviceGrantsThePeriodAsked) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        // The inner scope closes the device object before the audio subsystem is shut down.
        SdlAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        const SDL_AudioSpec& have = audio.Granted();
        EXPECT_EQ(have.freq, AudioRequest(nullptr).freq);
        EXPECT_EQ(have.samples, AudioRequest(nullptr).samples);
        EXPECT_LE(periodMs(have), kMaxAudioPeriodMs);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The hit sound reaches the device byte for byte: the disk driver writes what it is given.
TEST(SdlAudio, TheHitSoundIsPlayedAsItIsStored) {
    // The process id keeps test processes that run at the same time from sharing a file.
    std::string out = testing::TempDir() + "varo-hit-" + std::to_string(::getpid()) + ".raw";
    std::remove(out.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    auto wav = FindResource("STG_SOUND", 16);
    ASSERT_GT(wav.size(), 44u);
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &spec,
                             &samples, &length),
              nullptr);
    // The samples are copied because SDL_FreeWAV releases SDL's buffer.
    std::vector<std::uint8_t> stored(samples, samples + length);
    SDL_FreeWAV(samples);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        EXPECT_LE(periodMs(audio.Granted()), kMaxAudioPeriodMs);
        audio.Play(wav);
        // The deadline turns a queue that does not drain into a failed check below instead of a
        // hang.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.QueuedBytes() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(audio.QueuedBytes(), 0u);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::ifstream f(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::remove(out.c_str());
    EXPECT_EQ(spec.freq, 11025);
    EXPECT_EQ(stored.size(), 8592u);
    // The device may write silence before and after the sound, so the stored bytes are searched
    // for as one unbroken stretch. A resampled, scaled or interrupted sound would not match.
    auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
    ASSERT_NE(at, bytes.end()) << bytes.size() << " bytes written";
    EXPECT_TRUE(std::all_of(bytes.begin(), at, [](std::uint8_t b) { return b == 0x80; }));
}

TEST(SdlAudio, WithoutADeviceRunsSilentAfterOneMessage) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto tk = CreateSdlToolkit({1});
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(tk, nullptr);
    EXPECT_NE(err.find("sound"), std::string::npos) << err;
    // One newline means one line of output. The toolkit must still be usable, so the sound played
    // afterwards goes nowhere without ending the test.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    tk->PlaySound(constantWav(0xC0, 100));
}

} // namespace
} // namespace varo
