// The mixer's voices and the summing of them.
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace quindle {

namespace {
// Keeps a list of voices and sums those that have a sound into interleaved 16-bit stereo. play and
// allocate append a voice and return its number, by which the other calls find it; a number that
// names no voice is ignored. mix adds every sound into a float buffer, drops the voices that
// ended, then rounds the sums into the output. Nothing here locks, so the caller must keep mix
// apart from the other calls.
float clampOr(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}
}  // namespace

Mixer::Voice* Mixer::find(ChannelRef channel) {
    for (Voice& v : voices_)
        if (v.id == channel) return &v;
    return nullptr;
}

ChannelRef Mixer::play(std::shared_ptr<const SoundData> sound) {
    // References start at 1, so 0 can mean that nothing plays. An empty sound must not get in:
    // looping with no frames, it would never advance in mix.
    if (!sound || sound->pcm.empty()) return 0;
    Voice v;
    v.id = nextId_++;
    v.sound = std::move(sound);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

ChannelRef Mixer::allocate() {
    Voice v;
    v.id = nextId_++;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::stop(ChannelRef channel) {
    std::erase_if(voices_, [channel](const Voice& v) { return v.id == channel; });
}

void Mixer::setVolume(ChannelRef channel, float volume) {
    // NaN turns into silence; std::clamp alone would let it through into the sum.
    if (Voice* v = find(channel)) v->volume = clampOr(volume, 0.0f, 1.0f, 0.0f);
}

void Mixer::setPan(ChannelRef channel, float pan) {
    if (Voice* v = find(channel)) v->pan = clampOr(pan, -1.0f, 1.0f, 0.0f);
}

bool Mixer::isLive(ChannelRef channel) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [channel](const Voice& v) { return v.id == channel; });
}

int Mixer::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.sound != nullptr; }));
}

void Mixer::mix(int16_t* stereoOut, int frames) {
    if (frames <= 0) return;
    const auto samples = static_cast<size_t>(frames) * 2;
    accumulator_.assign(samples, 0.0f);
    for (Voice& v : voices_) {
        if (!v.sound) continue;
        // Balance pan: the centre leaves both sides at full volume, each end silences the other.
        const float left = v.volume * std::min(1.0f, 1.0f - v.pan);
        // At volume 1 and pan 0.5, left is 0.5 and right stays 1.
        const float right = v.volume * std::min(1.0f, 1.0f + v.pan);
        const int16_t* pcm = v.sound->pcm.data();
        const int64_t length = v.sound->frames();
        size_t out = 0;
        while (out < samples) {
            // A short loop may wrap several times in one call: 100 frames asked for 250 play as
            // 100, 100 and 50, leaving position at 50.
            if (v.position >= length) {
                if (!v.sound->looping) break;
                v.position = 0;
            }
            const int64_t run =
                std::min<int64_t>(length - v.position, static_cast<int64_t>((samples - out) / 2));
            const int16_t* src = pcm + v.position * 2;
            float* dst = accumulator_.data() + out;
            for (int64_t i = 0; i < run; ++i) {
                dst[2 * i] += static_cast<float>(src[2 * i]) * left;
                dst[2 * i + 1] += static_cast<float>(src[2 * i + 1]) * right;
            }
            v.position += run;
            out += static_cast<size_t>(run) * 2;
        }
        // Tested after the loop too, so a sound that ends exactly with the buffer goes now and not
        // one call later.
        if (v.position >= length && !v.sound->looping) v.ended = true;
    }
    // An ended voice is gone for good, together with its reference; allocated channels stay
    // until stopped.
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
    for (size_t i = 0; i < samples; ++i) stereoOut[i] = roundedSample(accumulator_[i]);
}

}  // namespace quindle
