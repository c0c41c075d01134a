// The game's mixer: any number of voices, each with its own volume and pan, summed into
// interleaved stereo 16-bit at mixerRate. Shared by both platforms; the real one calls mix()
// from the audio device's callback (under the device lock), the headless one on demand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/sound_data.h"

namespace quindle {

// A mixed sample to 16 bits: clamped, then rounded to the nearest integer, halves to even, as
// std::lrint does in the default rounding mode. Inline and without a library call, since it
// runs for every sample the game plays: adding 1.5 * 2^23 moves the value to where a float's
// step is exactly 1, so the addition itself rounds it.
#ifdef __FAST_MATH__
#error "roundedSample needs IEEE float arithmetic: fast-math would fold its two steps away"
#endif
inline int16_t roundedSample(float mixed) {
    constexpr float shift = 12582912.0f;  // 1.5 * 2^23
    const float clamped = std::clamp(mixed, -32768.0f, 32767.0f);
    return static_cast<int16_t>(static_cast<int32_t>((clamped + shift) - shift));
}

class Mixer {
public:
    // A fresh reference every time: references are never reused, so an old one can only name a
    // voice that is gone.
    ChannelRef play(std::shared_ptr<const SoundData> sound);
    ChannelRef allocate();  // a voice that plays nothing until stopped
    void stop(ChannelRef channel);
    void setVolume(ChannelRef channel, float volume);  // clamped to 0..1
    void setPan(ChannelRef channel, float pan);        // clamped to -1..1
    bool isLive(ChannelRef channel) const;

    // Writes frames of interleaved stereo; voices that reach their end (and do not loop) go.
    void mix(int16_t* stereoOut, int frames);
    int activeVoices() const;  // voices still playing a sound

private:
    struct Voice {
        ChannelRef id;
        std::shared_ptr<const SoundData> sound;  // null for an allocated, silent channel
        int64_t position = 0;                    // next frame to play
        float volume = 1.0f;
        float pan = 0.0f;
        bool ended = false;
    };
    Voice* find(ChannelRef channel);
    std::vector<Voice> voices_;
    std::vector<float> accumulator_;
    ChannelRef nextId_ = 1;
};

}  // namespace quindle
