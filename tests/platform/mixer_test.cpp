// The mixer, heard through its mixed samples: volume, pan, several voices, looping, stopping,
// and channel references that never reach a later voice.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/headless/headless.h"
#include "platform/mixer.h"

namespace quindle {
namespace {

using Pcm = std::vector<int16_t>;

Pcm constant(int frames, int16_t left, int16_t right) {
    Pcm pcm;
    for (int i = 0; i < frames; ++i) pcm.insert(pcm.end(), {left, right});
    return pcm;
}

Pcm mixFrames(HeadlessPlatform& p, int frames) {
    Pcm out(static_cast<size_t>(frames) * 2, 12345);
    p.mix(out.data(), frames);
    return out;
}

std::pair<int, int> frameAt(const Pcm& pcm, int frame) {
    return {pcm[static_cast<size_t>(frame) * 2], pcm[static_cast<size_t>(frame) * 2 + 1]};
}

TEST(Mixer, VolumeAndPanScaleEachSide) {
    struct Case {
        float volume, pan;
        std::pair<int, int> want;
    };
    const Case cases[] = {
        {1, 0, {1000, 2000}},      {0.5f, 0, {500, 1000}}, {0, 0, {0, 0}},
        {1, -1, {1000, 0}},        {1, 1, {0, 2000}},      {1, 0.5f, {500, 2000}},
        {1, -0.25f, {1000, 1500}}, {7, -9, {1000, 0}},     {-2, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        HeadlessPlatform p;
        ChannelRef ch = p.playSound(p.addSoundPcm(constant(100, 1000, 2000), 0));
        p.setChannelVolume(ch, c.volume);
        p.setChannelPan(ch, c.pan);
        EXPECT_EQ(frameAt(mixFrames(p, 10), 5), c.want) << c.volume << " " << c.pan;
    }
}

TEST(Mixer, VoicesSumClipAndEndOnTheirOwn) {
    HeadlessPlatform p;
    SoundRef loud = p.addSoundPcm(constant(100, 30000, -30000), 0);
    SoundRef quiet = p.addSoundPcm(constant(50, 5000, -5000), 0);
    ChannelRef a = p.playSound(loud);
    ChannelRef b = p.playSound(quiet);
    EXPECT_NE(a, b);
    EXPECT_EQ(p.activeVoices(), 2);
    Pcm out = mixFrames(p, 60);
    EXPECT_EQ(frameAt(out, 0), std::make_pair(32767, -32768)) << "clipped, not wrapped";
    p.setChannelVolume(a, 0.1f);  // takes effect from the next sample
    out = mixFrames(p, 60);
    EXPECT_EQ(frameAt(out, 0), std::make_pair(3000, -3000)) << "b ended after 50 frames";
    EXPECT_EQ(frameAt(out, 39), std::make_pair(3000, -3000));
    EXPECT_EQ(frameAt(out, 40), std::make_pair(0, 0)) << "a ended after 100 frames";
    EXPECT_EQ(p.activeVoices(), 0);
}

TEST(Mixer, LoopingRepeatsUntilStopped) {
    HeadlessPlatform p;
    Pcm ramp;
    for (int16_t i = 0; i < 10; ++i) ramp.insert(ramp.end(), {i, static_cast<int16_t>(-i)});
    ChannelRef ch = p.playSound(p.addSoundPcm(ramp, 1));
    Pcm out = mixFrames(p, 25);
    for (int f = 0; f < 25; ++f) EXPECT_EQ(frameAt(out, f).first, f % 10) << f;
    out = mixFrames(p, 1000);
    EXPECT_EQ(frameAt(out, 999).first, (25 + 999) % 10);
    p.stopChannel(ch);
    EXPECT_EQ(frameAt(mixFrames(p, 10), 0), std::make_pair(0, 0));
    EXPECT_EQ(p.activeVoices(), 0);

    // Each play starts the sound from its beginning on a channel of its own.
    SoundRef s = p.addSoundPcm(ramp, 1);
    p.playSound(s);
    mixFrames(p, 5);
    p.playSound(s);
    EXPECT_EQ(frameAt(mixFrames(p, 1), 0).first, 5 + 0);
}

TEST(Mixer, StaleReferencesNeverReachALaterVoice) {
    HeadlessPlatform p;
    SoundRef shortOne = p.addSoundPcm(constant(10, 1000, 1000), 0);
    SoundRef longOne = p.addSoundPcm(constant(1000, 1000, 1000), 0);

    ChannelRef ended = p.playSound(shortOne);
    mixFrames(p, 20);  // it ends
    ChannelRef stopped = p.playSound(shortOne);
    p.stopChannel(stopped);
    ChannelRef later = p.playSound(longOne);
    EXPECT_NE(later, ended);
    EXPECT_NE(later, stopped);
    for (ChannelRef old : {ended, stopped}) {
        p.setChannelVolume(old, 0);
        p.setChannelPan(old, 1);
        p.stopChannel(old);
    }
    EXPECT_EQ(frameAt(mixFrames(p, 4), 3), std::make_pair(1000, 1000));
    EXPECT_EQ(p.activeVoices(), 1);

    // An allocated channel plays nothing, takes the channel operations, and is a channel of
    // its own too.
    ChannelRef spare = p.allocChannel();
    EXPECT_NE(spare, 0);
    EXPECT_NE(spare, later);
    p.setChannelVolume(spare, 0.5f);
    p.setChannelPan(spare, -1);
    p.stopChannel(spare);
    p.setChannelVolume(0, 0);
    EXPECT_EQ(frameAt(mixFrames(p, 4), 3), std::make_pair(1000, 1000));

    ASSERT_EQ(p.soundLog().size(), 15u);
    EXPECT_EQ(p.soundLog()[0].op, SoundCall::Play);
    EXPECT_EQ(p.soundLog()[0].sound, shortOne);
    EXPECT_EQ(p.soundLog()[0].channel, ended);
    EXPECT_EQ(p.soundLog()[11].op, SoundCall::Volume);
    EXPECT_FLOAT_EQ(p.soundLog()[11].value, 0.5f);
}

// The mixer's own rounding must give what the library's lrint gives: every sample the game has
// ever played, and the golden traces' sounds, were rounded that way.
TEST(Mixer, SampleRoundingMatchesLrintEverywhere) {
    auto reference = [](float v) {
        return static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
    };
    // Every quarter step over the whole range and past both ends: the halves (ties to even)
    // and the points just beside them.
    for (int q = -4 * 33000; q <= 4 * 33000; ++q) {
        const float v = static_cast<float>(q) / 4.0f;
        for (float x : {v, std::nextafter(v, -1e9f), std::nextafter(v, 1e9f)})
            ASSERT_EQ(roundedSample(x), reference(x)) << x;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> anywhere(-1e6f, 1e6f), inside(-40000.0f, 40000.0f);
    for (int i = 0; i < 200000; ++i) {
        const float a = anywhere(rng), b = inside(rng);
        ASSERT_EQ(roundedSample(a), reference(a)) << a;
        ASSERT_EQ(roundedSample(b), reference(b)) << b;
    }
    for (float edge : {-32768.5f, -32768.0f, -32767.5f, 32766.5f, 32767.0f, 32767.5f, 1e30f,
                       -1e30f, INFINITY, -INFINITY, 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f})
        EXPECT_EQ(roundedSample(edge), reference(edge)) << edge;
}

}  // namespace
}  // namespace quindle
