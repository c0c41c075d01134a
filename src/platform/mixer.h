// The game's mixer: any number of voices, each with its own volume and pan, summed into
// interleaved stereo 16-bit at mixerRate. Shared by both platforms; the real one calls mix()
// from the audio device's callback (under the device lock), the headless one on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/sound_data.h"

namespace quindle {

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
