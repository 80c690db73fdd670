#pragma once

// One-voice sound output: a new sound cuts off the one still playing, as sndPlaySound does.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace varo {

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

  private:
    const std::vector<std::uint8_t>* converted(std::span<const std::uint8_t> wavImage);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    // The game plays the same few images from memory again and again, so convert each once.
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<std::uint8_t>> cache_;
};

} // namespace varo
