// Sounds as other programs write them: any rate comes out at the mixer's with its pitch and
// duration, more than two channels are mixed to stereo by the Vorbis channel order, bytes after
// the last page and a missing end-of-stream flag are played through, and a cut or damaged page
// is refused with the file named.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "platform/headless/headless.h"
#include "platform/sound_data.h"
#include "support/foreign_files.h"
#include "support/test_files.h"
#include "support/ogg_pages.h"

namespace quindle {
namespace {

constexpr int rate = HeadlessPlatform::mixRate;

// Amplitude of a tone of the given frequency in one channel of interleaved stereo (middle half).
double toneLevel(const std::vector<int16_t>& pcm, int channel, double hertz) {
    const size_t frames = pcm.size() / 2, from = frames / 4, to = frames * 3 / 4;
    double s = 0, c = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        const double v = pcm[2 * i + static_cast<size_t>(channel)] / 32768.0;
        s += v * std::sin(w), c += v * std::cos(w);
    }
    return 2 * std::hypot(s, c) / static_cast<double>(to - from);
}

// Frequency from the rising zero crossings of one channel's middle half.
double frequency(const std::vector<int16_t>& pcm, int channel) {
    const size_t frames = pcm.size() / 2;
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = frames / 4; i + 1 < frames * 3 / 4; ++i) {
        const double a = pcm[2 * i + static_cast<size_t>(channel)];
        const double b = pcm[2 * (i + 1) + static_cast<size_t>(channel)];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i) + a / (a - b);
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    }
    return (count - 1) * rate / (last - first);
}

std::vector<int16_t> decoded(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto sound = decodeOgg(bytes, error);
    EXPECT_TRUE(sound) << error;
    return sound ? sound->pcm : std::vector<int16_t>{};
}

TEST(ForeignSounds, EveryRateAndChannelCountComesOutAtTheMixersRate) {
    for (int fileRate : {8000, 22050, 44100, 48000}) {
        for (int channels : {1, 2, 6}) {
            SCOPED_TRACE(std::to_string(fileRate) + " Hz, " + std::to_string(channels) +
                         " channels");
            // Half a second of a 1 kHz tone in every channel: half a second at the mixer's rate.
            const std::vector<std::vector<float>> tones(
                static_cast<size_t>(channels), test::tone(1000, fileRate, size_t(fileRate) / 2));
            const auto pcm = decoded(test::writeOgg(tones, fileRate));
            ASSERT_EQ(pcm.size(), size_t(rate) / 2 * 2);
            for (int side = 0; side < 2; ++side) {
                EXPECT_NEAR(frequency(pcm, side), 1000.0, 0.5) << "side " << side;
                // Six channels mix to less than the full level (the rear channels carry the
                // tone at 0.71 of it, and the low-frequency channel is left out).
                EXPECT_NEAR(toneLevel(pcm, side, 1000), 0.5, 0.03) << "side " << side;
            }
        }
    }
}

TEST(ForeignSounds, SixChannelsMixDownByTheVorbisChannelOrder) {
    // front left, centre, front right, rear left, rear right, low frequency: one tone each.
    const double hertz[] = {300, 700, 1100, 1900, 2300, 50};
    std::vector<std::vector<float>> channels;
    for (double h : hertz) channels.push_back(test::tone(h, rate, rate, 0.4f));
    const auto pcm = decoded(test::writeOgg(channels, rate, 0.6f));
    ASSERT_EQ(pcm.size(), size_t(rate) * 2);
    // Each side's gains add up to 1 (so no mix can clip): 1 for its front, 0.71 for the centre
    // and its rear, in that proportion.
    const double front = 0.4 / (1 + 2 * std::sqrt(0.5)), other = front * std::sqrt(0.5);
    const double left[] = {front, other, 0, other, 0, 0};
    const double right[] = {0, other, front, 0, other, 0};
    for (size_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(hertz[c]);
        EXPECT_NEAR(toneLevel(pcm, 0, hertz[c]), left[c], 0.01);
        EXPECT_NEAR(toneLevel(pcm, 1, hertz[c]), right[c], 0.01);
    }
}

TEST(ForeignSounds, BytesAfterTheLastPageAndAMissingEndFlagArePlayed) {
    const auto ogg = test::writeOgg({test::tone(1000, rate, size_t(rate) / 2)}, rate);
    const auto whole = decoded(ogg);
    ASSERT_EQ(whole.size(), size_t(rate));

    auto tagged = ogg;  // an appended tag and padding from a copying tool
    const std::string tag = "TAG" + std::string(125, 'x');
    tagged.insert(tagged.end(), tag.begin(), tag.end());
    tagged.insert(tagged.end(), 4096, 0);
    EXPECT_EQ(decoded(tagged), whole);

    auto open = ogg;  // the last page without its end-of-stream flag
    const auto last = test::oggPages(open).back();
    ASSERT_TRUE(open[last.at + 5] & 4);
    open[last.at + 5] &= ~4;
    test::sealOggPage(open, last);
    const auto played = decoded(open);
    // Without the flag the decoder cannot trim the last block to the stated length: at most one
    // long block more.
    ASSERT_GE(played.size(), whole.size());
    EXPECT_LE(played.size(), whole.size() + 2 * 2048);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end() - 2 * 2048, played.begin()));
}

TEST(ForeignSounds, CutOrDamagedFilesAreRefusedWithTheFileNamed) {
    HeadlessPlatform p;
    const auto ogg = test::writeOgg({test::tone(1000, 22050, 22050 * 6)}, 22050);
    const auto all = test::oggPages(ogg);
    ASSERT_GE(all.size(), 4u);
    const auto third = all[2];
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    auto flipped = ogg;
    flipped[third.at + third.size / 2] ^= 1;
    auto stray = ogg;  // junk between two pages
    stray.insert(stray.begin() + static_cast<long>(third.at), 40, 0x20);
    const Bad bad[] = {
        {"cut-in-page.ogg",
         {ogg.begin(), ogg.begin() + static_cast<long>(third.at + third.size / 2)},
         "truncated"},
        {"cut-in-header.ogg",
         {ogg.begin(), ogg.begin() + static_cast<long>(third.at + 10)},
         "truncated"},
        {"flipped.ogg", flipped, "checksum"},
        {"stray.ogg", stray, "damaged"},
    };
    for (const Bad& b : bad) {
        ASSERT_TRUE(test::writeBytes(p.workDir() + "/" + b.name, b.bytes));
        EXPECT_EQ(p.loadSound(b.name, 0), 0) << b.name;
        EXPECT_NE(p.lastError().find(b.name), std::string::npos) << p.lastError();
        EXPECT_NE(p.lastError().find(b.reason), std::string::npos) << p.lastError();
    }
    // Cut exactly between two pages, the file is a shorter sound, not a damaged one.
    ASSERT_TRUE(test::writeBytes(
        p.workDir() + "/shorter.ogg",
        {ogg.begin(), ogg.begin() + static_cast<long>(third.at + third.size)}));
    EXPECT_NE(p.loadSound("shorter.ogg", 0), 0) << p.lastError();
}

// libvorbisfile's own 16-bit reading of a file, mono doubled to both sides.
std::vector<int16_t> readByLibvorbisfile(const std::vector<uint8_t>& bytes) {
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } source{&bytes, 0};
    const auto read = [](void* out, size_t size, size_t count, void* from) -> size_t {
        auto* s = static_cast<Source*>(from);
        const size_t items = std::min(count, (s->bytes->size() - s->at) / size);
        std::memcpy(out, s->bytes->data() + s->at, items * size);
        s->at += items * size;
        return items;
    };
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, {read, nullptr, nullptr, nullptr}) != 0)
        return {};
    const int channels = ov_info(&file, -1)->channels;
    std::vector<int16_t> out;
    int16_t chunk[4096];
    int section = 0;
    long got;
    while ((got = ov_read(&file, reinterpret_cast<char*>(chunk), sizeof chunk, 0, 2, 1, &section)) >
           0) {
        for (long i = 0; i < got / 2; i += channels) {
            out.push_back(chunk[i]);
            out.push_back(chunk[i + channels - 1]);
        }
    }
    ov_clear(&file);
    return out;
}

TEST(ForeignSounds, OurOwnSoundsDecodeSampleForSampleAsLibvorbisfileReadsThem) {
    const std::filesystem::path audio = std::filesystem::path(QUINDLE_GAME_DIR) / "Audio";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(audio)) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        HeadlessPlatform reader;
        const auto bytes = reader.readFile(entry.path().string());
        ASSERT_TRUE(bytes);
        const auto expected = readByLibvorbisfile(*bytes);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(decoded(*bytes) == expected);
        ++compared;
    }
    EXPECT_EQ(compared, 9);
}

}  // namespace
}  // namespace quindle
