// The round music: a light, bouncy tune of 32 bars at 112 beats a minute, written note by
// note below and rendered onto a circular buffer, so its end runs straight into its start.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sounds.h"
#include "synth.h"

namespace quindle::assets {

namespace {

constexpr size_t beatFrames = 23625;  // 112 beats a minute at 44.1 kHz, exactly
constexpr int bars = 32;
constexpr double musicLoudnessDb = -18.5;  // a little under the effects
constexpr double musicPeakDb = -1.5;

// The melody, one string per bar: note and length in eighths, "r" for a rest.
const char* const melody[bars] = {
    // A: the tune
    "E5:2 G5:2 C6:3 B5:1",
    "A5:2 E5:2 C5:2 E5:2",
    "F5:3 A5:1 C6:2 A5:2",
    "G5:3 F5:1 E5:2 D5:2",
    "E5:2 G5:2 C6:3 D6:1",
    "E6:2 D6:2 C6:2 A5:2",
    "F5:2 A5:2 G5:2 B5:2",
    "C6:6 r:2",
    // A again, answered differently
    "G5:1 A5:1 G5:2 E5:2 C5:2",
    "A5:1 B5:1 C6:2 A5:2 E5:2",
    "F5:2 A5:2 C6:2 F6:2",
    "E6:3 D6:1 B5:2 G5:2",
    "C6:2 E6:2 D6:2 C6:2",
    "B5:2 A5:2 G5:2 E5:2",
    "F5:2 E5:2 D5:2 B4:2",
    "C5:4 r:4",
    // B: the middle
    "A5:3 G5:1 F5:2 C5:2",
    "B5:3 A5:1 G5:2 D5:2",
    "G5:2 B5:2 E6:3 D6:1",
    "C6:4 A5:4",
    "D6:3 C6:1 A5:2 F5:2",
    "E6:3 D6:1 B5:2 G5:2",
    "A5:2 C6:2 F6:2 E6:2",
    "D6:4 B5:2 G5:2",
    // A to close, leading back to the start
    "E5:2 G5:2 C6:3 B5:1",
    "A5:2 E5:2 C5:2 E5:2",
    "F5:3 A5:1 C6:2 A5:2",
    "G5:3 F5:1 E5:2 D5:2",
    "E5:2 G5:2 C6:3 D6:1",
    "E6:2 D6:2 C6:2 A5:2",
    "F5:2 A5:2 G5:2 B5:2",
    "C6:3 G5:1 E5:2 D5:2",
};

// Chords, one or two per bar.
const char* const harmony[bars] = {
    "C", "Am", "F",  "G",  "C",  "Am", "Dm G", "C", "C", "Am", "F", "G", "C", "Am", "Dm G", "C",
    "F", "G",  "Em", "Am", "Dm", "Em", "F",    "G", "C", "Am", "F", "G", "C", "Am", "Dm G", "C G",
};

struct Chord {
    int root;  // bass note
    int voicing[3];
};

const std::map<std::string, Chord> chords = {
    {"C", {36, {60, 64, 67}}}, {"Am", {45, {57, 60, 64}}}, {"F", {41, {57, 60, 65}}},
    {"G", {43, {55, 59, 62}}}, {"Dm", {38, {57, 62, 65}}}, {"Em", {40, {55, 59, 64}}},
};

int parseNote(const std::string& name) {
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
    int n = steps.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') n += 1, ++i;
    if (name[i] == 'b') n -= 1, ++i;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

// --- instruments: each renders one note as a mono voice ---

// Gain at the end of a note: 1 until length, then a smooth fall to 0 over fall seconds.
double releaseAt(double t, double length, double fall) {
    return t < length ? 1.0 : 1.0 - raisedCosine((t - length) / fall);
}
double attackAt(double t, double rise) { return t < rise ? raisedCosine(t / rise) : 1.0; }

std::vector<float> vibes(double hz, double length, double velocity) {
    std::vector<float> v(frames(length + 0.05));
    Rotor f1(hz), f1b(hz * 1.0017), f2(hz * 2), f4(hz * 4), trem(5.2);
    Decay body(1.1), d2(0.3), d4(0.06);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double y = f1.next() + 0.5 * f1b.next() + 0.22 * f2.next() * d2.next() +
                         0.16 * f4.next() * d4.next();
        const double tremolo = 1 + 0.1 * trem.next();
        v[i] = static_cast<float>(velocity * y * attackAt(t, 0.005) * body.next() *
                                  releaseAt(t, length, 0.05) * tremolo);
    }
    return v;
}

std::vector<float> electricPiano(double hz, double length, double velocity) {
    std::vector<float> v(frames(length + 0.08));
    Rotor modulator(hz), tine(hz * 14);
    Decay body(0.7), brightness(0.15), click(0.015);
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double index = 0.25 + 1.2 * brightness.next();
        const double y =
            std::sin(2 * pi * phase + index * modulator.next()) + 0.06 * tine.next() * click.next();
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        v[i] = static_cast<float>(velocity * y * attackAt(t, 0.003) * body.next() *
                                  releaseAt(t, length, 0.08));
    }
    return v;
}

std::vector<float> pad(double hz, double length) {
    Oscillator a, b;
    OnePole f1, f2;
    std::vector<float> v(frames(length + 0.3));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double y = a.saw(hz * 1.0035) + b.saw(hz * 0.9965);
        v[i] = static_cast<float>(f2.lowPass(f1.lowPass(y, 900), 900) * attackAt(t, 0.25) *
                                  releaseAt(t, length, 0.3));
    }
    return v;
}

std::vector<float> bass(double hz, double length, double velocity) {
    Oscillator osc;
    OnePole tone;
    Rotor fundamental(hz);
    Decay pluckDecay(0.18), brightness(0.05);
    std::vector<float> v(frames(length + 0.03));
    double cutoff = 1800;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double bright = brightness.next();
        if (i % 32 == 0) cutoff = 300 + 1500 * bright;  // the pluck darkens as it sounds
        const double env = attackAt(t, 0.004) * (0.55 + 0.45 * pluckDecay.next());
        const double y = 0.8 * fundamental.next() + 0.5 * tone.lowPass(osc.saw(hz), cutoff);
        v[i] = static_cast<float>(velocity * y * env * releaseAt(t, length, 0.03));
    }
    return v;
}

std::vector<float> kick() {
    Oscillator osc;
    std::vector<float> v(frames(0.3));
    Decay sweep(0.03), body(0.09);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double hz = 45 + 75 * sweep.next();
        v[i] = static_cast<float>(osc.sine(hz) * attackAt(t, 0.001) * body.next() *
                                  releaseAt(t, 0.25, 0.05));
    }
    return v;
}

std::vector<float> snare(Noise& noise) {
    Biquad band;
    Rotor tone(185);
    Decay rattleDecay(0.06), toneDecay(0.04);
    std::vector<float> v(frames(0.22));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double rattle = band.bandPass(noise.next(), 2000, 0.7) * rattleDecay.next();
        const double body = tone.next() * toneDecay.next();
        v[i] = static_cast<float>((1.4 * rattle + 0.5 * body) * attackAt(t, 0.001) *
                                  releaseAt(t, 0.17, 0.05));
    }
    return v;
}

std::vector<float> hat(Noise& noise, bool open) {
    OnePole a, b;
    const double length = open ? 0.25 : 0.06;
    Decay decay(open ? 0.09 : 0.018);
    std::vector<float> v(frames(length));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = seconds(i);
        const double y = b.highPass(a.highPass(noise.next(), 7000), 7000);
        v[i] = static_cast<float>(y * attackAt(t, 0.0005) * decay.next() *
                                  releaseAt(t, length - 0.02, 0.02));
    }
    return v;
}

// Notes repeat all through the tune; each distinct one is rendered once.
class VoiceCache {
public:
    template <typename Render>
    const std::vector<float>& get(int instrument, double note, double length, double velocity,
                                  Render render) {
        const auto key = std::make_tuple(instrument, note, std::lround(length * 1e4),
                                         std::lround(velocity * 1e4));
        auto found = voices_.find(key);
        if (found == voices_.end()) found = voices_.emplace(key, render()).first;
        return found->second;
    }

private:
    std::map<std::tuple<int, double, long, long>, std::vector<float>> voices_;
};

// An echo on a looping bus: run round the loop twice so the echoes of the end sound at the
// start as well.
void loopEcho(std::vector<float>& bus, size_t delay, float feedback) {
    const size_t n = bus.size();
    const std::vector<float> dry = bus;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) bus[i] = dry[i] + feedback * bus[(i + n - delay) % n];
}

}  // namespace

Sound makeMusic() {
    const size_t length = beatFrames * 4 * bars;
    auto at = [](double beat) { return static_cast<size_t>(std::lround(beat * beatFrames)); };
    const double beat = seconds(beatFrames);

    // One channel: the game mixes the music at the centre, and a mono loop of this length
    // encodes in a fraction of the time a stereo one takes.
    Sound song = silence(length, 1);
    Sound lead = silence(length, 1);
    Noise noise(0x5eed);
    VoiceCache cache;
    enum Instrument { Vibes, Piano, Pad, Bass };
    auto play = [&](Sound& bus, Instrument instrument, double note, double beats, double velocity,
                    double startBeat) {
        const double len = beats * beat;
        const std::vector<float>& v = cache.get(instrument, note, len, velocity, [&] {
            const double hz = noteHz(note);
            switch (instrument) {
                case Vibes:
                    return vibes(hz, len, velocity);
                case Piano:
                    return electricPiano(hz, len, velocity);
                case Pad:
                    return pad(hz, len);
                default:
                    return bass(hz, len, velocity);
            }
        });
        mixVoice(bus, v, at(startBeat), 0, true);
    };
    auto chordNames = [](int bar) {
        std::istringstream names(harmony[(bar + bars) % bars]);
        std::vector<std::string> out;
        for (std::string name; names >> name;) out.push_back(name);
        return out;
    };

    for (int bar = 0; bar < bars; ++bar) {
        const double b0 = bar * 4.0;
        const bool middle = bar >= 16 && bar < 24;
        const bool closing = bar >= 24;

        // Melody, a little louder on the beat than off it.
        std::istringstream tokens(melody[bar]);
        double pos = 0;
        for (std::string token; tokens >> token;) {
            const size_t colon = token.find(':');
            const double beats = std::stod(token.substr(colon + 1)) * 0.5;
            const std::string name = token.substr(0, colon);
            if (name != "r")
                play(lead, Vibes, parseNote(name), beats, std::fmod(pos, 1.0) == 0 ? 0.36 : 0.30,
                     b0 + pos);
            pos += beats;
        }

        // Harmony: one chord fills the bar, or two share it.
        const std::vector<std::string> barChords = chordNames(bar);
        const int nextRoot = chords.at(chordNames(bar + 1).front()).root;
        for (size_t k = 0; k < barChords.size(); ++k) {
            const Chord& c = chords.at(barChords[k]);
            const bool halfBar = barChords.size() == 2;
            const double start = b0 + (halfBar ? 2.0 * k : 0.0);
            const double span = halfBar ? 2.0 : 4.0;
            // Electric piano on the beat and just off it.
            const double hits[][2] = {{0, 1.3}, {1.5, 0.4}, {2.5, 1.3}};
            for (const auto& hit : hits)
                if (hit[0] < span)
                    for (int note : c.voicing)
                        play(song, Piano, note, hit[1], 0.08, start + hit[0]);
            if (middle || closing)
                for (int note : c.voicing) play(song, Pad, note - 12, span, 1.0, start);
            // Bass: root, root again, fifth, octave, and a step towards the next chord.
            play(song, Bass, c.root, 1.4, 0.28, start);
            if (k == 0) play(song, Bass, c.root, 0.45, 0.22, start + 1.5);
            if (!halfBar) {
                play(song, Bass, c.root + 7, 0.9, 0.25, start + 2);
                play(song, Bass, c.root + 12, 0.45, 0.2, start + 3);
            }
        }
        play(song, Bass, nextRoot - 1, 0.45, 0.2, b0 + 3.5);

        // Drums, a little more of them as the tune goes on.
        std::vector<float> kickVoice = kick();
        for (float& x : kickVoice) x *= 0.5f;  // a soft kick: the tune leads, not the drum
        mixVoice(song, kickVoice, at(b0), 0, true);
        mixVoice(song, kickVoice, at(b0 + 2.5), 0, true);
        if (closing) mixVoice(song, kickVoice, at(b0 + 3.75), 0, true);
        if (bar >= 8) {
            for (double s : {1.0, 3.0}) {
                std::vector<float> v = snare(noise);
                for (float& x : v) x *= 0.32f;
                mixVoice(song, v, at(b0 + s), 0, true);
            }
        }
        for (int e = 0; e < 8; ++e) {
            std::vector<float> v = hat(noise, e == 7 && bar % 2 == 1);
            const float level = (e % 2 ? 0.16f : 0.10f) * (middle ? 1.2f : 1.0f);
            for (float& x : v) x *= level;
            mixVoice(song, v, at(b0 + 0.5 * e), 0, true);
        }
    }

    loopEcho(lead.channels[0], at(0.75), 0.28f);
    for (size_t i = 0; i < length; ++i) song.channels[0][i] += lead.channels[0][i];
    normalise(song, musicLoudnessDb, musicPeakDb);
    return song;
}

}  // namespace quindle::assets
