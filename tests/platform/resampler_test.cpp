// Rate conversion: a tone keeps its pitch, level and duration from any rate to the mixer's,
// and what lies above the narrower band neither aliases down nor leaves images behind.
#include "platform/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace quindle {
namespace {

constexpr int64_t outRate = 44100;

std::vector<float> sine(double hertz, int64_t rate, int64_t frames, double amplitude = 0.5) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
    return out;
}

std::vector<float> convert(const std::vector<float>& in, int64_t rate) {
    std::vector<float> out(
        static_cast<size_t>(resampledFrames(static_cast<int64_t>(in.size()), rate, outRate)));
    resample(in.data(), static_cast<int64_t>(in.size()), 1, rate, out.data(), outRate);
    return out;
}

// Least-squares fit of a sine of the given frequency to the middle half of the signal (the
// ends, where the filter meets silence, left out): its amplitude and the RMS of what is left.
struct Fit {
    double amplitude, residual;
};
Fit fitSine(const std::vector<float>& y, double hertz, double rate) {
    const size_t from = y.size() / 4, to = y.size() * 3 / 4;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        const double e = y[i] - a * std::sin(w) - b * std::cos(w);
        rest += e * e;
    }
    return {std::hypot(a, b), std::sqrt(rest / static_cast<double>(to - from))};
}

// Frequency from the rising zero crossings of the middle half.
double crossingsFrequency(const std::vector<float>& y, double rate) {
    const size_t from = y.size() / 4, to = y.size() * 3 / 4;
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = from; i + 1 < to; ++i) {
        if (y[i] < 0 && y[i + 1] >= 0) {
            const double at = static_cast<double>(i) + y[i] / (y[i] - y[i + 1]);
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    }
    return (count - 1) * rate / (last - first);
}

double decibels(double ratio) { return 20 * std::log10(ratio); }

TEST(Resampler, ToneKeepsPitchLevelAndDurationFromEveryRate) {
    for (int64_t rate : {8000, 11025, 22050, 32000, 44100, 48000, 96000, 44101}) {
        SCOPED_TRACE(rate);
        const auto in = sine(1000, rate, rate * 2);  // two seconds
        const auto out = convert(in, rate);
        EXPECT_EQ(static_cast<int64_t>(out.size()), outRate * 2);
        EXPECT_NEAR(crossingsFrequency(out, outRate), 1000.0, 0.05);
        const Fit fit = fitSine(out, 1000, outRate);
        EXPECT_NEAR(decibels(fit.amplitude / 0.5), 0.0, 0.01);
        EXPECT_LT(decibels(fit.residual / 0.5), -80.0);
    }
}

TEST(Resampler, LengthIsTheSameDurationToTheNearestFrame) {
    struct Case {
        int64_t frames, rate, expected;
    };
    const Case cases[] = {{4000, 8000, 22050},   {1, 48000, 1}, {160, 48000, 147},
                          {161, 48000, 148},     {0, 22050, 0}, {22050, 22050, 44100},
                          {44100, 44100, 44100}, {7, 96000, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(resampledFrames(c.frames, c.rate, outRate), c.expected)
            << c.frames << " at " << c.rate;
}

TEST(Resampler, NothingAboveTheBandAliasesOrLeavesImages) {
    // Going down: tones above the mixer's Nyquist limit must vanish instead of folding back.
    for (double hertz : {22500.0, 23000.0, 30000.0, 45000.0}) {
        SCOPED_TRACE(hertz);
        const int64_t rate = hertz < 24000 ? 48000 : 96000;
        const auto out = convert(sine(hertz, rate, rate), rate);
        double power = 0;
        for (size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i) power += out[i] * out[i];
        const double rms = std::sqrt(power / static_cast<double>(out.size() / 2));
        EXPECT_LT(decibels(rms / (0.5 / std::sqrt(2.0))), -70.0);
    }
    // Going up: a tone near the file's Nyquist limit comes out alone, without its images.
    for (auto [hertz, rate] : {std::pair{3500.0, int64_t{8000}}, {9500.0, int64_t{22050}}}) {
        SCOPED_TRACE(hertz);
        const auto out = convert(sine(hertz, rate, rate), rate);
        const Fit fit = fitSine(out, hertz, outRate);
        EXPECT_NEAR(decibels(fit.amplitude / 0.5), 0.0, 0.05);
        EXPECT_LT(decibels(fit.residual / 0.5), -70.0);
    }
}

TEST(Resampler, ChannelsStayApartAndASteadyLevelStaysPut) {
    const int64_t rate = 48000, frames = 4800;
    std::vector<float> in(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
        in[2 * i] = 0.5f, in[2 * i + 1] = -0.25f;
    std::vector<float> out(static_cast<size_t>(resampledFrames(frames, rate, outRate)) * 2);
    resample(in.data(), frames, 2, rate, out.data(), outRate);
    for (size_t i = out.size() / 8; i < out.size() * 7 / 8; i += 2) {
        ASSERT_NEAR(out[i], 0.5f, 1e-4) << i;
        ASSERT_NEAR(out[i + 1], -0.25f, 1e-4) << i;
    }
}

}  // namespace
}  // namespace quindle
