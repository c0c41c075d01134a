// Sample-rate conversion of decoded sounds to the mixer's rate: a Kaiser-windowed sinc on an
// exact rational step, so pitch and length are kept and nothing above the narrower band aliases.
#pragma once

#include <cstdint>

namespace quindle {

// Frames a sound of inFrames at inRate lasts at outRate: the same duration, to the nearest frame.
int64_t resampledFrames(int64_t inFrames, int64_t inRate, int64_t outRate);

// Converts interleaved frames of `channels` channels from inRate to outRate, writing
// resampledFrames(inFrames, inRate, outRate) frames to out. Output frame i is the band-limited
// input at the exact instant i * inRate / outRate. Frequencies up to 90 % of the lower of the two
// Nyquist limits pass at full level, those at and above that limit are removed (by more than
// 80 dB), and a constant signal keeps its level. Rates from 1 to 1,000,000.
void resample(const float* in, int64_t inFrames, int channels, int64_t inRate, float* out,
              int64_t outRate);

}  // namespace quindle
