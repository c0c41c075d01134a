// The sound effects: chime, thud, whoosh, propeller, jingle and the three menu blips. Each is
// finished the same way, so all of them start and end in silence and sound equally loud.
#include "sounds.h"

#include <cmath>

#include "synth.h"

namespace quindle::assets {

namespace {

constexpr double effectLoudnessDb = -16.0;
constexpr double peakLimitDb = -1.5;  // leaves room for the encoder's small overshoots

// A few milliseconds of silence at either end: the encoder smears a sharp onset a little
// ahead of itself, and the smear must land in silence, not in a click.
constexpr double quietEdge = 0.006;

Sound finish(Sound s, double fadeIn = 0.002, double fadeOut = 0.010) {
    fadeEnds(s, fadeIn, fadeOut);
    normalise(s, effectLoudnessDb, peakLimitDb);
    const size_t edge = frames(quietEdge);
    for (std::vector<float>& ch : s.channels) {
        ch.insert(ch.begin(), edge, 0.0f);
        ch.insert(ch.end(), edge, 0.0f);
    }
    return s;
}

// A struck bell: a few inharmonic partials, each dying away at its own pace.
std::vector<float> bell(double hz, double length, double brightness) {
    static constexpr double ratios[] = {1.0, 2.0, 2.76, 4.07, 5.4};
    static constexpr double levels[] = {1.0, 0.45, 0.35, 0.2, 0.12};
    static constexpr double decays[] = {0.55, 0.35, 0.22, 0.12, 0.08};
    std::vector<float> v(frames(length));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        double y = 0;
        for (int k = 0; k < 5; ++k) {
            const double level = k == 0 ? levels[k] : levels[k] * brightness;
            y += level * std::sin(2 * pi * hz * ratios[k] * t) * attackDecay(t, 0.002, decays[k]);
        }
        v[i] = static_cast<float>(y * 0.4);
    }
    return v;
}

// A soft mallet note for jingles: a sine with a little fourth harmonic and a gentle tremolo.
std::vector<float> mallet(double hz, double length, double decay) {
    std::vector<float> v(frames(length));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double tail = 1.0 - raisedCosine((t - (length - 0.05)) / 0.05);
        const double y =
            std::sin(2 * pi * hz * t) + 0.25 * std::sin(2 * pi * 4 * hz * t) * std::exp(-t / 0.08);
        v[i] = static_cast<float>(0.5 * y * attackDecay(t, 0.004, decay) * tail *
                                  (1 + 0.12 * std::sin(2 * pi * 5.5 * t)));
    }
    return v;
}

// A short blip: a rounded square with a quick fall, for the menu sounds.
std::vector<float> blip(double hz, double length) {
    Oscillator osc;
    OnePole smooth;
    std::vector<float> v(frames(length));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double env =
            raisedCosine(t / 0.004) * (1.0 - raisedCosine((t - length + 0.02) / 0.02));
        v[i] = static_cast<float>(0.5 * smooth.lowPass(osc.softSquare(hz, 0.6), 5000) * env);
    }
    return v;
}

}  // namespace

Sound makeCombo() {
    // Four rising bell notes of a major chord, then the top note rings on.
    Sound s = silence(frames(1.1), 1);
    const double notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k)
        mixVoice(s, bell(noteHz(notes[k]), 1.1 - 0.06 * k, 0.8), frames(0.06 * k), 0, false);
    return finish(s, 0.002, 0.15);
}

Sound makeLand() {
    // A falling low tone with a puff of dull noise: a bag set down on a padded floor.
    Sound s = silence(frames(0.26), 1);
    Noise noise(0x1a2d);
    Oscillator osc;
    Biquad dull;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = seconds(i);
        const double hz = 48 + 70 * std::exp(-t / 0.04);
        const double body = osc.sine(hz) * attackDecay(t, 0.003, 0.07);
        const double puff = dull.lowPass(noise.next(), 700, 0.7) * attackDecay(t, 0.002, 0.025);
        s.channels[0][i] = static_cast<float>(0.8 * body + 0.6 * puff);
    }
    return finish(s, 0.002, 0.04);
}

Sound makeThrow() {
    // Noise through a band-pass that sweeps up and back down: air rushing past.
    const double length = 0.34;
    Sound s = silence(frames(length), 1);
    Noise noise(0x7e11);
    Biquad band, band2;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = seconds(i) / length;
        const double centre = 500 + 2600 * std::sin(pi * std::pow(t, 0.8));
        const double env = std::sin(pi * t) * std::sin(pi * t) * (1 - 0.3 * t);
        const double y = band2.bandPass(band.bandPass(noise.next(), centre, 1.6), centre, 1.6);
        s.channels[0][i] = static_cast<float>(y * env);
    }
    return finish(s, 0.004, 0.03);
}

Sound makePlane() {
    // A small propeller plane flying past from left to right: engine buzz chopped by the
    // blades, its pitch falling as it passes.
    const double length = 1.7;
    Sound s = silence(frames(length), 2);
    Noise noise(0x91a7);
    Oscillator engine, engine2, blades;
    OnePole tone, hiss;
    std::vector<float> mono(s.frames());
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = seconds(i) / length;
        const double doppler = 1.0 + 0.09 * std::tanh((0.5 - t) * 5);
        const double hz = 92 * doppler;
        const double buzz = 0.6 * engine.saw(hz) + 0.4 * engine2.saw(hz * 2.003);
        const double chop = 0.55 + 0.45 * std::sin(2 * pi * blades.phase());
        blades.sine(hz * 0.5);
        const double body = tone.lowPass(buzz * chop, 1400 + 1200 * (1 - std::abs(t - 0.5) * 2));
        const double air = hiss.lowPass(noise.next(), 2500) * 0.3;
        const double env = std::pow(std::sin(pi * t), 1.5);
        mono[i] = static_cast<float>((body + air) * env);
    }
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = seconds(i) / length;
        const double angle = (0.15 + 0.7 * t) * pi / 2;  // from the left to the right
        s.channels[0][i] = static_cast<float>(mono[i] * std::cos(angle) * std::sqrt(2.0));
        s.channels[1][i] = static_cast<float>(mono[i] * std::sin(angle) * std::sqrt(2.0));
    }
    return finish(s, 0.01, 0.05);
}

Sound makeEnd() {
    // A short closing phrase: three falling notes, then a chord that rings out.
    Sound s = silence(frames(1.9), 1);
    const double phrase[] = {79, 76, 72};
    for (int k = 0; k < 3; ++k)
        mixVoice(s, mallet(noteHz(phrase[k]), 0.42, 0.3), frames(0.15 * k), 0, false);
    const double chord[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
        mixVoice(s, mallet(noteHz(chord[k]), 1.4, 0.5), frames(0.5 + 0.012 * k), 0, false);
    return finish(s, 0.002, 0.2);
}

Sound makeMenuTick() {
    // A dry tick: a very short, bright tone burst.
    Sound s = silence(frames(0.035), 1);
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = seconds(i);
        const double env = raisedCosine(t / 0.002) * std::exp(-t / 0.008);
        s.channels[0][i] = static_cast<float>(
            env * (std::sin(2 * pi * 1900 * t) + 0.3 * std::sin(2 * pi * 3800 * t)));
    }
    return finish(s, 0.001, 0.005);
}

Sound makeForward() {
    // Two rising blips: yes.
    Sound s = silence(frames(0.16), 1);
    mixVoice(s, blip(noteHz(81), 0.07), 0, 0, false);
    mixVoice(s, blip(noteHz(88), 0.09), frames(0.065), 0, false);
    return finish(s);
}

Sound makeBack() {
    // Two falling, lower blips: no, go back.
    Sound s = silence(frames(0.16), 1);
    mixVoice(s, blip(noteHz(79), 0.07), 0, 0, false);
    mixVoice(s, blip(noteHz(72), 0.09), frames(0.065), 0, false);
    return finish(s);
}

}  // namespace quindle::assets
