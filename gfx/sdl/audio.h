#pragma once

// One-voice sound output: a new sound cuts off the one still playing, as sndPlaySound does. The
// device runs at its own rate with a period of about 10 ms, so a hit is heard within a period or
// so; SDL converts the 11025 Hz sound to the device's format once, when it is first played.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace varo {

// The longest period asked of the device: a hit is heard this much after it, at worst, plus the
// driver's own buffering.
constexpr int kMaxAudioPeriodMs = 12;

// What to ask the device for, given the format the driver says is its own (null when it does not
// say): that rate, the largest power-of-two period up to kMaxAudioPeriodMs. A driver with no rate
// of its own gets the sound's format, 11025 Hz unsigned 8-bit mono, which needs no conversion.
SDL_AudioSpec AudioRequest(const SDL_AudioSpec* own);

class SdlAudio {
  public:
    // Needs SDL's audio subsystem up; prints one line on stderr and stays silent without a device.
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(std::span<const std::uint8_t> wavImage);
    bool IsOpen() const { return device_ != 0; }
    void Close();
    // What the device granted (rate, format, period in samples); zero without a device.
    const SDL_AudioSpec& Granted() const { return have_; }
    // Bytes queued and not yet taken by the device.
    std::uint32_t QueuedBytes() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

  private:
    const std::vector<std::uint8_t>* converted(std::span<const std::uint8_t> wavImage);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    // The game plays the same few images from memory again and again, so convert each once.
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<std::uint8_t>> cache_;
};

} // namespace varo
