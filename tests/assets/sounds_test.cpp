// The generated sounds through the game's own decoder: the lengths they were made with, no
// clipping, no clicks at the ends, even loudness, and music that loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "game_assets.h"

namespace quindle::test {
namespace {

constexpr int rate = HeadlessPlatform::mixRate;

// Frames (at 44.1 kHz) each sound was made with; every effect has six quiet milliseconds
// (265 frames) at either end.
constexpr size_t edges = 2 * 265;
const std::map<std::string, size_t> expectedFrames = {
    {"bgm", 32 * 4 * 23625},  // 32 bars of four beats at 112 beats a minute
    {"combo", 48510 + edges},  {"land", 11466 + edges}, {"throw", 14994 + edges},
    {"plane", 74970 + edges},  {"end", 83790 + edges},  {"menu", 1544 + edges},
    {"forward", 7056 + edges}, {"back", 7056 + edges},
};

struct Decoded {
    std::vector<int16_t> pcm;  // interleaved stereo
    size_t frames() const { return pcm.size() / 2; }
};

std::map<std::string, Decoded> decodeAll() {
    HeadlessOptions options;
    options.assetDir = QUINDLE_GAME_DIR;
    HeadlessPlatform p(options);
    std::map<std::string, Decoded> out;
    for (const SoundEntry& s : gameSounds()) {
        const SoundRef ref = p.loadSound(std::string("Audio/") + s.name + ".ogg", s.looping);
        EXPECT_NE(ref, 0) << s.name << ": " << p.lastError();
        out[s.name].pcm = p.soundPcm(ref);
    }
    return out;
}

const std::map<std::string, Decoded>& sounds() {
    static const std::map<std::string, Decoded> decoded = decodeAll();
    return decoded;
}

// Mean power of 10 ms blocks in dBFS, leaving out blocks 20 dB below the loudest, so the
// quiet tail of a short sound does not count.
double gatedLoudnessDb(const Decoded& d) {
    const size_t block = rate / 100;
    std::vector<double> powers;
    for (size_t start = 0; start + block <= d.frames(); start += block) {
        double sum = 0;
        for (size_t i = 2 * start; i < 2 * (start + block); ++i) {
            const double v = d.pcm[i] / 32768.0;
            sum += v * v;
        }
        powers.push_back(sum / (2 * block));
    }
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int n = 0;
    for (double p : powers)
        if (p >= loudest * 0.01) sum += p, ++n;
    return 10 * std::log10(sum / n);
}

TEST(Sounds, EveryOneDecodesToTheLengthItWasMadeWith) {
    for (const SoundEntry& s : gameSounds()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(sounds().at(s.name).frames(), expectedFrames.at(s.name));
    }
    const double bgmSeconds = double(sounds().at("bgm").frames()) / rate;
    EXPECT_GE(bgmSeconds, 30.0);
    EXPECT_LE(bgmSeconds, 90.0);
}

TEST(Sounds, NoPeakAboveMinusOneDecibel) {
    const int limit = static_cast<int>(32767 * std::pow(10.0, -1.0 / 20));
    for (const auto& [name, d] : sounds()) {
        int peak = 0;
        for (int16_t v : d.pcm) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(peak, limit) << name;
    }
}

TEST(Sounds, EffectsStartAndEndWithoutAClick) {
    // A click is a jump from or to silence: the first and last samples must be near zero and
    // the first and last millisecond must rise and fall gently.
    const size_t ms = rate / 1000;
    for (const auto& [name, d] : sounds()) {
        if (name == "bgm") continue;
        SCOPED_TRACE(name);
        const size_t n = d.frames();
        for (int c = 0; c < 2; ++c) {
            EXPECT_LE(std::abs(d.pcm[size_t(c)]), 300);
            EXPECT_LE(std::abs(d.pcm[2 * (n - 1) + size_t(c)]), 300);
            int steepest = 0;
            for (size_t i = 0; i + 1 < ms; ++i) {
                steepest = std::max(steepest, std::abs(d.pcm[2 * (i + 1) + c] - d.pcm[2 * i + c]));
                const size_t j = n - 1 - i;
                steepest = std::max(steepest, std::abs(d.pcm[2 * j + c] - d.pcm[2 * (j - 1) + c]));
            }
            EXPECT_LE(steepest, 1500) << "channel " << c;
        }
    }
}

TEST(Sounds, EffectsAreEvenlyLoudAndTheMusicALittleQuieter) {
    std::vector<double> effects;
    for (const auto& [name, d] : sounds())
        if (name != "bgm") effects.push_back(gatedLoudnessDb(d));
    std::sort(effects.begin(), effects.end());
    const double median = effects[effects.size() / 2];
    for (const auto& [name, d] : sounds()) {
        const double loudness = gatedLoudnessDb(d);
        if (name == "bgm") {
            EXPECT_LE(loudness, median - 2.0) << "music";
            EXPECT_GE(loudness, median - 8.0) << "music";
        } else {
            EXPECT_NEAR(loudness, median, 2.0) << name;
        }
    }
}

TEST(Sounds, TheMusicLoopsWithoutAJump) {
    // Played as a loop the last sample is followed by the first: that step must be no bigger
    // than the steps the tune itself takes just before and just after it.
    const Decoded& d = sounds().at("bgm");
    const size_t n = d.frames(), around = rate / 100;
    for (int c = 0; c < 2; ++c) {
        auto at = [&](size_t i) { return int(d.pcm[2 * i + c]); };
        int local = 0;
        for (size_t i = 0; i + 1 < around; ++i)
            local = std::max(
                {local, std::abs(at(i + 1) - at(i)), std::abs(at(n - 1 - i) - at(n - 2 - i))});
        const int seam = std::abs(at(0) - at(n - 1));
        EXPECT_LE(seam, local) << "channel " << c;
        // And the tune does not fade to silence at the seam to hide it.
        int loudest = 0;
        for (size_t i = 0; i < size_t(rate / 10); ++i)
            loudest = std::max({loudest, std::abs(at(i)), std::abs(at(n - 1 - i))});
        EXPECT_GT(loudest, 2000) << "channel " << c;
    }
}

}  // namespace
}  // namespace quindle::test
