// The synthesiser kit's arithmetic.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace quindle::assets {

// Builds sounds sample by sample and finishes them. The noise source, oscillators and filters keep
// state between calls, so each voice needs its own objects, called once per sample in time order.
// Finished mono voices go through mixVoice into a Sound from silence, which fixes the length and
// channel count. fadeEnds and normalise then change that Sound in place, and normalise comes last
// because fading alters the loudness it measures.
double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

// These shifts never turn a non-zero state into zero, where it would stick; the constructor
// replaces a zero seed.
double Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

double OnePole::lowPass(double x, double cutoffHz) {
    if (cutoffHz != cutoff_) {
        cutoff_ = cutoffHz;
        a_ = 1.0 - std::exp(-2.0 * pi * cutoffHz / sampleRate);
    }
    y_ += a_ * (x - y_);
    return y_;
}

// Advances the same state as lowPass, so one object can serve only one of the two per sample.
double OnePole::highPass(double x, double cutoffHz) { return x - lowPass(x, cutoffHz); }

Rotor::Rotor(double hz, double phase)
    : c_(std::cos(phase)),
      s_(std::sin(phase)),
      cw_(std::cos(2 * pi * hz / sampleRate)),
      sw_(std::sin(2 * pi * hz / sampleRate)) {}

Decay::Decay(double tau) : k_(std::exp(-1.0 / (tau * sampleRate))) {}

double Biquad::run(double x, double b0, double b1, double b2, double a0, double a1, double a2) {
    const double y = (b0 * x + b1 * x1_ + b2 * x2_ - a1 * y1_ - a2 * y2_) / a0;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

double Biquad::bandPass(double x, double centreHz, double q) {
    // The cap keeps w at or below 0.9 pi, so its sine stays positive and the poles stay inside the
    // unit circle for positive q.
    const double w = 2 * pi * std::min(centreHz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    return run(x, alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}

double Biquad::lowPass(double x, double cutoffHz, double q) {
    const double w = 2 * pi * std::min(cutoffHz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return run(x, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

double Oscillator::advance(double hz) {
    const double p = phase_;
    phase_ += hz / sampleRate;
    // Taking off the floor keeps the phase in 0..1 even when hz is negative or above the sample
    // rate.
    phase_ -= std::floor(phase_);
    return p;
}

double Oscillator::sine(double hz) { return std::sin(2 * pi * advance(hz)); }

double Oscillator::triangle(double hz) {
    const double p = advance(hz);
    // Starts at its peak: phase 0 gives 1, 0.5 gives -1 and 0.75 gives 0.
    return 4 * std::abs(p - 0.5) - 1;
}

double Oscillator::softSquare(double hz, double softness) {
    const double p = advance(hz);
    // Softness 1 gives k = 1, nearly a sine; softness 0 gives 13, steep edges. Dividing by tanh(k)
    // holds the peak at 1 for both.
    const double k = 1.0 + (1.0 - softness) * 12.0;
    return std::tanh(k * std::sin(2 * pi * p)) / std::tanh(k);
}

double Oscillator::saw(double hz) {
    const double dt = hz / sampleRate;
    const double p = advance(hz);
    double y = 2 * p - 1;
    // polyBLEP: smooth the jump over one sample either side of it.
    if (p < dt) {
        // At p = 0 the correction is -1, lifting y from -1 to 0; the other branch also nears 0 as
        // p nears 1, so the jump closes.
        const double t = p / dt;
        y -= t + t - t * t - 1;
    } else if (p > 1 - dt) {
        const double t = (p - 1) / dt;
        y -= t * t + t + t + 1;
    }
    return y;
}

double attackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    // Never reached when attack is 0, so there is no division by zero; both shapes equal 1 at t =
    // attack.
    if (t < attack) return raisedCosine(t / attack);
    return std::exp(-(t - attack) / decay);
}

double raisedCosine(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(pi * x);
}

Sound silence(size_t frameCount, int channels) {
    Sound s;
    s.channels.assign(static_cast<size_t>(channels), std::vector<float>(frameCount, 0.0f));
    return s;
}

void mixVoice(Sound& into, const std::vector<float>& voice, size_t start, double pan, bool wrap) {
    const size_t n = into.frames();
    if (n == 0) return;
    double gains[2] = {1, 1};
    if (into.channels.size() == 2) {
        // Pan 0 gives pi / 4 and a gain of 1 on both sides; pan -1 gives about 1.414 left and 0
        // right. Other channel counts ignore pan.
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * pi / 4;
        gains[0] = std::cos(angle) * std::sqrt(2.0);
        gains[1] = std::sin(angle) * std::sqrt(2.0);
    }
    for (size_t c = 0; c < into.channels.size(); ++c) {
        std::vector<float>& out = into.channels[c];
        for (size_t i = 0; i < voice.size(); ++i) {
            size_t at = start + i;
            if (at >= n) {
                if (!wrap) break;
                // The remainder allows voices longer than the whole loop: with n = 10, frame 13
                // lands on 3 and frame 27 on 7.
                at %= n;
            }
            out[at] += static_cast<float>(voice[i] * gains[c]);
        }
    }
}

void fadeEnds(Sound& s, double fadeInSeconds, double fadeOutSeconds) {
    const size_t n = s.frames();
    const size_t in = std::min(n, frames(fadeInSeconds)), out = std::min(n, frames(fadeOutSeconds));
    for (std::vector<float>& ch : s.channels) {
        for (size_t i = 0; i < in; ++i)
            ch[i] *= static_cast<float>(raisedCosine(static_cast<double>(i) / in));
        for (size_t i = 0; i < out; ++i)
            ch[n - 1 - i] *= static_cast<float>(raisedCosine(static_cast<double>(i) / out));
        // Covers fades of zero length, whose loops never touch the end samples.
        if (n > 0) ch[0] = 0, ch[n - 1] = 0;
    }
}

double gatedLoudnessDb(const Sound& s) {
    // Mean power over 10 ms blocks, leaving out blocks more than 20 dB below the loudest, so
    // the silence around a short sound does not count.
    const size_t block = frames(0.010);
    std::vector<double> powers;
    // A last partial block is left out, so a sound shorter than one block yields -200.
    for (size_t start = 0; start + block <= s.frames(); start += block) {
        double sum = 0;
        for (const std::vector<float>& ch : s.channels)
            for (size_t i = start; i < start + block; ++i) sum += double(ch[i]) * ch[i];
        powers.push_back(sum / (block * s.channels.size()));
    }
    if (powers.empty()) return -200;
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int count = 0;
    for (double p : powers)
        if (p >= loudest * 0.01) sum += p, ++count;
    return 10 * std::log10(std::max(sum / count, 1e-20));
}

double peakDb(const Sound& s) {
    float peak = 0;
    for (const std::vector<float>& ch : s.channels)
        for (float v : ch) peak = std::max(peak, std::abs(v));
    return 20 * std::log10(std::max(double(peak), 1e-10));
}

void normalise(Sound& s, double targetDb, double peakLimitDb) {
    // The smaller gain wins: loudness -20 with target -16 asks for 4 dB, but peak -3 with limit -1
    // allows 2, so the loudness ends at -18.
    const double gainDb = std::min(targetDb - gatedLoudnessDb(s), peakLimitDb - peakDb(s));
    const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20));
    for (std::vector<float>& ch : s.channels)
        for (float& v : ch) v *= gain;
}

}  // namespace quindle::assets
