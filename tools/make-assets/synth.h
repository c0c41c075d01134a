// A small synthesiser kit: oscillators, envelopes, filters, a seeded noise source and the
// finishing steps (fades, loudness, peak limit) every sound of the game goes through.
#pragma once

#include <cstdint>
#include <vector>

#include "ogg_writer.h"

namespace quindle::assets {

constexpr double pi = 3.14159265358979323846;

inline double seconds(size_t frames) { return static_cast<double>(frames) / sampleRate; }
inline size_t frames(double seconds) { return static_cast<size_t>(seconds * sampleRate + 0.5); }
double noteHz(double midiNote);

// xorshift32 with a fixed seed per sound: noise that is the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double next();  // uniform -1..1
private:
    uint32_t state_;
};

// One-pole low-pass and high-pass, cutoff changeable per sample.
class OnePole {
public:
    double lowPass(double x, double cutoffHz);
    double highPass(double x, double cutoffHz);

private:
    double y_ = 0;
    double cutoff_ = -1, a_ = 0;  // the coefficient is worked out again only when cutoff moves
};

// The biquad band-pass and low-pass of the audio cookbook, coefficients per sample.
class Biquad {
public:
    double bandPass(double x, double centreHz, double q);
    double lowPass(double x, double cutoffHz, double q);

private:
    double run(double x, double b0, double b1, double b2, double a0, double a1, double a2);
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Phase-accumulating oscillators; waveforms with corners are softened so high notes stay clean.
class Oscillator {
public:
    double sine(double hz);
    double triangle(double hz);
    double softSquare(double hz, double softness);  // softness 0..1 rounds the edges
    double saw(double hz);                          // band-limited with polyBLEP
    double phase() const { return phase_; }

private:
    double advance(double hz);
    double phase_ = 0;  // 0..1
};

// A sine by rotation instead of by std::sin: cheap enough for thousands of notes.
class Rotor {
public:
    explicit Rotor(double hz, double phase = 0);
    double next() {
        const double out = s_;
        const double c = c_ * cw_ - s_ * sw_;
        s_ = s_ * cw_ + c_ * sw_;
        c_ = c;
        return out;
    }

private:
    double c_, s_, cw_, sw_;
};

// exp(-t / tau) sample by sample.
class Decay {
public:
    explicit Decay(double tau);
    double next() {
        const double out = value_;
        value_ *= k_;
        return out;
    }

private:
    double k_, value_ = 1;
};

// Envelope shapes over time t (seconds).
double attackDecay(double t, double attack, double decay);  // rises, then decays exponentially
double raisedCosine(double x);                              // 0 at x <= 0, 1 at x >= 1, smooth

// Mixes a mono voice into a (possibly stereo) sound at frame start with equal-power pan -1..1.
// When wrap is true, frames past the end continue at the start (for seamless loops).
void mixVoice(Sound& into, const std::vector<float>& voice, size_t start, double pan, bool wrap);
Sound silence(size_t frameCount, int channels);

// Finishing: fades of a few milliseconds at both ends, then a gain so the gated loudness is
// targetDb (dBFS), then no peak above peakDb.
void fadeEnds(Sound& s, double fadeInSeconds, double fadeOutSeconds);
double gatedLoudnessDb(const Sound& s);
double peakDb(const Sound& s);
void normalise(Sound& s, double targetDb, double peakLimitDb);

}  // namespace quindle::assets
