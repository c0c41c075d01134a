// Windowed-sinc sample-rate conversion for sounds that are not at the mixer's rate.
#include "platform/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace quindle {

namespace {

// The cut-off (the filter's half-gain point) lies at 95 % of the lower Nyquist limit, and the
// transition band runs from 90 % to 100 %: full level up to 19.8 kHz at the mixer's rate, and
// nothing left (below -85 dB) at or above the Nyquist limit, where it would fold back. The
// Kaiser window's beta sets that depth, the number of zero crossings on each side of the centre
// the width of the transition.
constexpr double passband = 0.95;
constexpr int zeroCrossings = 56;
constexpr double kaiserBeta = 9.0;
// Kernel samples per input sample; values between them are interpolated linearly, an error far
// below the stop band.
constexpr int tableSteps = 512;

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

}  // namespace

int64_t resampledFrames(int64_t inFrames, int64_t inRate, int64_t outRate) {
    if (inFrames <= 0 || inRate <= 0 || outRate <= 0) return 0;
    return (inFrames * outRate + inRate / 2) / inRate;
}

void resample(const float* in, int64_t inFrames, int channels, int64_t inRate, float* out,
              int64_t outRate) {
    const int64_t outFrames = resampledFrames(inFrames, inRate, outRate);
    if (outFrames == 0 || channels < 1) return;
    // The kernel is cutoff * sinc(cutoff * t) in input samples: unity gain at DC for either
    // direction, band-limited to the output's Nyquist limit when the rate goes down.
    const double cutoff = passband * std::min(1.0, static_cast<double>(outRate) / inRate);
    const int half = static_cast<int>(std::ceil(zeroCrossings / cutoff));
    std::vector<float> kernel(static_cast<size_t>(half) * tableSteps + 2, 0.0f);
    const double windowNorm = besselI0(kaiserBeta);
    for (size_t j = 0; j + 1 < kernel.size(); ++j) {
        const double t = static_cast<double>(j) / tableSteps;
        const double x = std::numbers::pi * cutoff * t;
        const double sinc = x == 0 ? 1.0 : std::sin(x) / x;
        const double r = t / half;
        const double window = r < 1 ? besselI0(kaiserBeta * std::sqrt(1 - r * r)) / windowNorm : 0;
        kernel[j] = static_cast<float>(cutoff * sinc * window);
    }
    const int taps = 2 * half;
    // Weights of the taps n - half + 1 .. n + half for an output instant frac past input n.
    const auto weightsAt = [&](double frac, float* weights) {
        for (int t = 0; t < taps; ++t) {
            const double at = std::abs(frac + static_cast<double>(half - 1 - t)) * tableSteps;
            const auto j = static_cast<size_t>(at);
            const auto f = static_cast<float>(at - static_cast<double>(j));
            weights[t] = kernel[j] + (kernel[j + 1] - kernel[j]) * f;
        }
    };
    // The instants repeat every outRate / gcd outputs: when they repeat often enough, their
    // weights are worked out once (48 kHz to 44.1 kHz has 147 of them, 22.05 kHz two).
    const int64_t phases = outRate / std::gcd(inRate, outRate);
    const bool byPhase = phases <= outFrames / 4 && phases * taps <= (int64_t{1} << 22);
    std::vector<float> phaseWeights(byPhase ? static_cast<size_t>(phases * taps) : 0);
    for (int64_t p = 0; byPhase && p < phases; ++p)
        weightsAt(static_cast<double>(p) / static_cast<double>(phases),
                  &phaseWeights[static_cast<size_t>(p * taps)]);
    std::vector<float> scratch(static_cast<size_t>(taps));
    std::vector<float> sums(static_cast<size_t>(channels));
    const int64_t phaseStep = outRate / phases;
    for (int64_t i = 0; i < outFrames; ++i) {
        // The exact input instant n + r / outRate: integers keep the step free of drift.
        const int64_t step = i * inRate;
        const int64_t n = step / outRate, r = step % outRate;
        const float* weights = scratch.data();
        if (byPhase)
            weights = &phaseWeights[static_cast<size_t>(r / phaseStep * taps)];
        else
            weightsAt(static_cast<double>(r) / static_cast<double>(outRate), scratch.data());
        // Taps that fall before the start or past the end meet silence.
        const int64_t k0 = n - half + 1;
        const int tFirst = static_cast<int>(std::max<int64_t>(0, -k0));
        const int tEnd = static_cast<int>(std::min<int64_t>(taps, inFrames - k0));
        const float* from = in + (k0 + tFirst) * channels;
        float* to = out + i * channels;
        if (channels == 2) {
            float left = 0, right = 0;
            for (int t = tFirst; t < tEnd; ++t, from += 2)
                left += from[0] * weights[t], right += from[1] * weights[t];
            to[0] = left, to[1] = right;
        } else {
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int t = tFirst; t < tEnd; ++t, from += channels)
                for (int c = 0; c < channels; ++c)
                    sums[static_cast<size_t>(c)] += from[c] * weights[t];
            std::copy(sums.begin(), sums.end(), to);
        }
    }
}

}  // namespace quindle
