/*
 * Opens the default audio device near its own format and plays one sound at a time through SDL's
 * queue. The constructor settles the granted format, which converted() then uses as the target for
 * each image, so the cached samples can be queued as they are. Without a device, Play returns
 * before it converts anything.
 */
#include "gfx/sdl/audio.h"

#include "gfx/sdl/quiet_stderr.h"

#include <cstdio>

namespace varo {

SDL_AudioSpec AudioRequest(const SDL_AudioSpec* own) {
    SDL_AudioSpec want{};
    // The driver's format and channels count only together with a rate; without one, all three
    // fall back to the sound's own values.
    bool hasRate = own != nullptr && own->freq > 0;
    want.freq = hasRate ? own->freq : 11025;
    want.format = hasRate && own->format != 0 ? own->format : AUDIO_U8;
    want.channels = hasRate && own->channels > 0 ? own->channels : 1;
    // At 48000 Hz the limit is 576 samples, so the period becomes 512, about 10.7 ms; at 11025 Hz
    // it is 132 and the period 128.
    int most = want.freq * kMaxAudioPeriodMs / 1000;
    want.samples = 1;
    while (want.samples * 2 <= most && want.samples < 32768) want.samples *= 2;
    return want;
}

SdlAudio::SdlAudio() {
    SDL_AudioSpec own{};
    bool known;
    {
        QuietStderr quiet;
        known = SDL_GetDefaultAudioInfo(nullptr, &own, 0) == 0 ||
                (SDL_GetNumAudioDevices(0) > 0 && SDL_GetAudioDeviceSpec(0, 0, &own) == 0);
    }
    SDL_AudioSpec want = AudioRequest(known ? &own : nullptr);
    {
        // Only the opening is silenced; the scope ends before the message below, which has to
        // reach stderr.
        QuietStderr quiet;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, SDL_AUDIO_ALLOW_ANY_CHANGE);
    }
    if (device_ == 0) {
        std::fprintf(stderr, "varo: no audio device (%s); running without sound\n", SDL_GetError());
        have_ = SDL_AudioSpec{};
        return;
    }
    // SDL opens a device paused, so nothing would be heard without this.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

const std::vector<std::uint8_t>* SdlAudio::converted(std::span<const std::uint8_t> wavImage) {
    // The key is the address and size, not the contents, so an image must stay in place and
    // unchanged for as long as this object may play it.
    auto key = std::make_pair(wavImage.data(), wavImage.size());
    if (auto it = cache_.find(key); it != cache_.end()) return &it->second;

    // A broken image is remembered as empty so it is not decoded again on every hit.
    std::vector<std::uint8_t>& out = cache_[key];
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(wavImage.data(), static_cast<int>(wavImage.size()));
    // The 1 makes SDL close rw itself, on failure as well.
    if (rw == nullptr || SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len) == nullptr) return &out;

    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq,
                                                 have_.format, have_.channels, have_.freq);
    // The flush brings out the samples the converter still holds back; without it the end of the
    // sound could be missing.
    if (stream != nullptr && SDL_AudioStreamPut(stream, buf, static_cast<int>(len)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
        int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
        out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buf);
    return &out;
}

void SdlAudio::Play(std::span<const std::uint8_t> wavImage) {
    if (device_ == 0 || wavImage.empty()) return;
    const std::vector<std::uint8_t>* samples = converted(wavImage);
    // Comes before the check for samples, so even an image that could not be decoded cuts off the
    // sound still queued.
    SDL_ClearQueuedAudio(device_);
    if (!samples->empty())
        SDL_QueueAudio(device_, samples->data(), static_cast<Uint32>(samples->size()));
}

} // namespace varo
