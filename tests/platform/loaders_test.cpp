// Missing, empty, damaged and mislabelled picture and sound files: the loaders return 0 and
// say which file and why, and good files load.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/sound_data.h"
#include "support/png_writer.h"
#include "support/ogg_pages.h"

namespace quindle {
namespace {

// A count past the end is cut to the whole buffer, so a short input yields a copy of itself and
// not an out-of-range read.
std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<long>(std::min(n, bytes.size()))};
}

// One of the game's own sounds, made by the asset generator.
std::vector<uint8_t> gameOgg() {
    std::filesystem::path audio = std::filesystem::path(QUINDLE_GAME_DIR) / "Audio";
    std::error_code ec;
    // With the error code passed in, a missing Audio folder gives an empty loop instead of an
    // exception, and the empty result tells the caller there is no sound to test with.
    for (const auto& entry : std::filesystem::directory_iterator(audio, ec)) {
        if (entry.path().extension() != ".ogg") continue;
        HeadlessPlatform reader;
        if (auto bytes = reader.readFile(entry.path().string())) return *bytes;
    }
    return {};
}

// Gives the first Ogg page the checksum of its present contents.
void sealFirstPage(std::vector<uint8_t>& ogg) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    const auto pages = test::oggPages(ogg);
    ASSERT_FALSE(pages.empty());
    test::sealOggPage(ogg, pages.front());
}

// The name serves twice: as the path handed to the loader and as text the error must contain.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // a word the error must hold
};

// Call this straight after the load, since it reads the platform's last error, which a later
// failure could replace.
void expectRefused(HeadlessPlatform& p, int ref, const BadFile& f) {
    EXPECT_EQ(ref, 0) << f.name;
    EXPECT_NE(p.lastError().find(f.name), std::string::npos) << p.lastError();
    EXPECT_NE(p.lastError().find(f.reason), std::string::npos) << p.lastError();
}

TEST(Loaders, BadPicturesLoadNothingAndSayWhy) {
    HeadlessPlatform p;
    const auto good = test::encodePng(16, 16, std::vector<uint32_t>(256, 0xFF336699), false);
    auto huge = good;  // a header claiming 100000 x 100000 pixels
    // Width sits at bytes 16 to 19 and height at 20 to 23, most significant first: 0x000186A0 is
    // 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
    // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored
    // at 29. Without renewing it, the header would be damaged as well as too large.
    const uint32_t crc = test::pngCrc(&huge[12], 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    const BadFile files[] = {
        {"empty.png", {}, "empty"},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "PNG"},
        {"header-only.png", prefix(good, 33), "PNG"},
        {"cut.png", prefix(good, good.size() - 40), "PNG"},
        {"huge.png", huge, "out of range"},
    };
    for (const BadFile& f : files) {
        ASSERT_TRUE(test::writeBytes(p.workDir() + "/" + f.name, f.bytes));
        expectRefused(p, p.loadImage(f.name), f);
        expectRefused(p, p.loadImageStrip(f.name, 4, 4, 0, 1), f);
    }
    expectRefused(p, p.loadImage("Graphics/missing.png"), {"Graphics/missing.png", {}, "No such"});
    std::filesystem::create_directory(p.workDir() + "/folder.png");
    expectRefused(p, p.loadImage("folder.png"), {"folder.png", {}, "folder"});

    ASSERT_TRUE(test::writeBytes(p.workDir() + "/good.png", good));
    // Loaded on the same platform after all the refusals, so an earlier failure must not spoil a
    // later load.
    EXPECT_NE(p.loadImage("good.png"), 0) << p.lastError();
}

TEST(Loaders, BadSoundsLoadNothingAndSayWhy) {
    HeadlessPlatform p;
    const auto png = test::encodePng(2, 2, std::vector<uint32_t>(4, 0), false);
    std::vector<BadFile> files = {
        {"empty.ogg", {}, "empty"},
        {"picture.ogg", png, "Ogg"},
        {"noise.ogg", std::vector<uint8_t>(5000, 0x4F), "Ogg"},
    };
    const auto ogg = gameOgg();
    if (!ogg.empty()) {
        files.push_back({"head.ogg", prefix(ogg, 100), "truncated"});
        files.push_back({"half.ogg", prefix(ogg, ogg.size() / 2), "truncated"});
        auto mangled = ogg;  // the Vorbis identification header overwritten, the page resealed
        // The first page has a 27-byte header and one segment-table byte, so the 30-byte
        // identification header fills bytes 28 to 57. Resealing lets the page pass its checksum,
        // leaving the Vorbis data as the reason for refusal.
        std::fill(mangled.begin() + 28, mangled.begin() + 58, uint8_t{0x55});
        sealFirstPage(mangled);
        files.push_back({"mangled.ogg", mangled, "Vorbis"});
        auto flipped = ogg;  // a byte of sound data changed: its page fails its checksum
        flipped[flipped.size() - 100] ^= 0x10;
        files.push_back({"flipped.ogg", flipped, "checksum"});
    }
    for (const BadFile& f : files) {
        ASSERT_TRUE(test::writeBytes(p.workDir() + "/" + f.name, f.bytes));
        expectRefused(p, p.loadSound(f.name, 0), f);
    }
    expectRefused(p, p.loadSound("Audio/missing.ogg", 1), {"Audio/missing.ogg", {}, "No such"});
    EXPECT_EQ(p.playSound(0), 0);

    // Skipping only here lets the refusals that need no game sound run first.
    if (ogg.empty()) GTEST_SKIP() << "the game's sounds are not made yet";
    ASSERT_TRUE(test::writeBytes(p.workDir() + "/good.ogg", ogg));
    SoundRef good = p.loadSound("good.ogg", 0);
    ASSERT_NE(good, 0) << p.lastError();
    EXPECT_EQ(p.soundPath(good), "good.ogg");
    const auto pcm = p.soundPcm(good);
    ASSERT_GT(pcm.size(), 2000u);
    // Samples are interleaved left and right, so a whole number of frames is an even count.
    EXPECT_EQ(pcm.size() % 2, 0u);
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](int16_t s) { return s != 0; }));
}

}  // namespace
}  // namespace quindle
