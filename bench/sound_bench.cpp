// The hit sound's latency as far as the game controls it: the period the audio device granted
// (what SDL_OpenAudioDevice returned), and the time from PlaySound to the device taking the first
// samples of the sound, over many plays at random moments. The driver's own buffering comes on
// top of both and is not seen from here.
//
// Usage: sound_bench [plays]     (default 100; SDL_AUDIODRIVER picks the driver)
// Prints the figures and one "sound ..." line for bench/run-figures.

#include "assets/resources.h"
#include "gfx/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* formatName(SDL_AudioFormat f) {
    switch (f) {
    case AUDIO_U8: return "U8";
    case AUDIO_S8: return "S8";
    case AUDIO_S16LSB: return "S16LE";
    case AUDIO_S16MSB: return "S16BE";
    case AUDIO_S32LSB: return "S32LE";
    case AUDIO_F32LSB: return "F32LE";
    default: return "other";
    }
}

} // namespace

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::atoi(argv[1]) : 100;
    if (plays < 1) {
        std::fprintf(stderr, "usage: sound_bench [plays]\n");
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound_bench: no audio: %s\n", SDL_GetError());
        return 1;
    }
    auto sound = varo::FindResource("STG_SOUND", 16);
    double periodMs = 0;
    std::vector<double> firstMs;
    {
        varo::SdlAudio audio;
        if (!audio.IsOpen()) return 1;
        const SDL_AudioSpec& have = audio.Granted();
        periodMs = 1000.0 * have.samples / have.freq;
        std::printf("driver %s: granted %d Hz %s, %d channel(s), %d samples a period = %.2f ms\n",
                    SDL_GetCurrentAudioDriver(), have.freq, formatName(have.format), have.channels,
                    have.samples, periodMs);
        audio.Play(sound); // converts the sound once, as the first hit of a game does
        std::mt19937 rng(std::random_device{}());
        std::uniform_int_distribution<int> gapUs(20000, 80000);
        for (int i = 0; i < plays; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
            auto t0 = Clock::now();
            audio.Play(sound);
            std::uint32_t queued = audio.QueuedBytes();
            auto t1 = t0;
            while (audio.QueuedBytes() >= queued && Clock::now() - t0 < std::chrono::seconds(1)) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                t1 = Clock::now();
            }
            firstMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::sort(firstMs.begin(), firstMs.end());
    double total = 0;
    for (double v : firstMs) total += v;
    double mean = total / static_cast<double>(firstMs.size());
    double median = firstMs[firstMs.size() / 2];
    double p99 = firstMs[firstMs.size() * 99 / 100];
    std::printf("PlaySound to the first samples taken by the device, %d plays: mean %.2f ms, "
                "median %.2f, p99 %.2f, max %.2f\n",
                plays, mean, median, p99, firstMs.back());
    std::printf("sound period_ms %.3f first_mean %.3f first_p99 %.3f\n", periodMs, mean, p99);
    return 0;
}
