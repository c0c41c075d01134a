// The save file: its 127-byte layout, short and long files, and saves that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "support/harness.h"
#include "support/test_files.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Checks the save format in memory first, through encodeSaveData and decodeSaveData, and then on
// disk, through writeSaveData and loadSaveData in the platform's work folder. The layout is five
// four-byte integers, three name bytes and 26 four-byte counters: 20 + 3 + 104 = 127 bytes. The
// bytes expected for a default save are spelled out here by hand, so a mistake shared by encoder
// and decoder still shows.
Bytes defaultFileBytes() {
    // High score 10, then background, music and player 1's controls at 1, player 2's controls at
    // 0, and the name.
    Bytes b = {0x0A, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'Q', 'D', 'L'};
    b.resize(127, 0);
    return b;
}

class SaveFileTest : public ::testing::Test {
protected:
    fs::path path() const { return fs::path(tg.platform.workDir()) / saveFileName; }

    // A failed ASSERT leaves only this helper, not the test that called it.
    void writeFile(const Bytes& bytes) { ASSERT_TRUE(test::writeBytes(path().string(), bytes)); }
    Bytes readFile() const { return test::readBytes(path().string()); }

    TestGame tg{[] {
        HeadlessOptions o;  // the save file needs no artwork
        o.virtualTimeLimitMs = 60 * 1000;
        return o;
    }()};
};

TEST_F(SaveFileTest, DefaultsEncodeAsHighScoreOptionsNameAndZeroCounters) {
    EXPECT_EQ(encodeSaveData(SaveData{}), defaultFileBytes());
}

TEST_F(SaveFileTest, EveryFieldHasItsPlaceLittleEndianAndUnaligned) {
    SaveData d;
    d.highScore = -2;
    d.backgroundOn = 0x01020304;
    d.musicOn = INT32_MIN;
    d.controlSchemeP1 = 7;
    d.controlSchemeP2 = INT32_MAX;
    // The length is given so that exactly three bytes are taken; 0xFF shows that a byte outside
    // ASCII passes through unchanged.
    d.highScoreName = std::string("A.\xFF", 3);
    // Each counter has its own low byte, so two swapped counters would be noticed.
    for (int k = 0; k < recordCounterCount; ++k) d.recordCounters[k] = 0x11000000 + k;
    const Bytes b = encodeSaveData(d);
    ASSERT_EQ(b.size(), 127u);
    const Bytes head = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0,    0,    0,   0x80,
                        7,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x2E, 0xFF};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 23), head);
    for (int k = 0; k < recordCounterCount; ++k) {
        // 23 is not a multiple of 4, so no counter is aligned. Counter 0 starts at 23 and counter
        // 25 at 123.
        const size_t at = 23 + 4 * static_cast<size_t>(k);
        EXPECT_EQ(b[at], k);
        EXPECT_EQ(b[at + 1], 0);
        EXPECT_EQ(b[at + 2], 0);
        EXPECT_EQ(b[at + 3], 0x11);
    }
    const SaveData back = decodeSaveData(b);
    EXPECT_EQ(back.highScore, d.highScore);
    EXPECT_EQ(back.backgroundOn, d.backgroundOn);
    EXPECT_EQ(back.musicOn, d.musicOn);
    EXPECT_EQ(back.controlSchemeP1, d.controlSchemeP1);
    EXPECT_EQ(back.controlSchemeP2, d.controlSchemeP2);
    EXPECT_EQ(back.highScoreName, d.highScoreName);
    EXPECT_EQ(back.recordCounters, d.recordCounters);
}

TEST_F(SaveFileTest, FilesOfAnyLengthReadAsFarAsTheyGo) {
    Bytes full(140);
    // Each byte holds its offset plus one, so a value shows where it was read: player 2's controls
    // at offset 16 give 0x14131211. Even the last value, 140, fits in a byte.
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i + 1);
    auto prefix = [&](size_t n) { return Bytes(full.begin(), full.begin() + n); };

    struct Case {
        const char* name;
        Bytes bytes;
        int32_t highScore, controlSchemeP2;
        std::string name3;
        int32_t counter0, counter25;
    };
    // Bytes past the end count as zero, also within a field: 25 bytes leave two for the first
    // counter, 0x18 and 0x19, which read as 0x1918. Bytes after the 127th are ignored. The strings
    // containing NUL need an explicit length, or they would end early.
    const Case cases[] = {
        {"empty", {}, 0, 0, std::string(3, '\0'), 0, 0},
        {"20 bytes", prefix(20), 0x04030201, 0x14131211, std::string(3, '\0'), 0, 0},
        {"name cut short", prefix(22), 0x04030201, 0x14131211, std::string("\x15\x16\0", 3), 0, 0},
        {"first counter cut short", prefix(25), 0x04030201, 0x14131211, "\x15\x16\x17", 0x1918, 0},
        {"127 bytes", prefix(127), 0x04030201, 0x14131211, "\x15\x16\x17", 0x1B1A1918, 0x7F7E7D7C},
        {"140 bytes", full, 0x04030201, 0x14131211, "\x15\x16\x17", 0x1B1A1918, 0x7F7E7D7C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveData d = decodeSaveData(c.bytes);
        EXPECT_EQ(d.highScore, c.highScore);
        EXPECT_EQ(d.controlSchemeP2, c.controlSchemeP2);
        EXPECT_EQ(d.highScoreName, c.name3);
        EXPECT_EQ(d.recordCounters[0], c.counter0);
        EXPECT_EQ(d.recordCounters[25], c.counter25);
    }
}

// No readable file differs from an empty one: here the defaults stay, while decoding zero bytes
// sets every field to zero.
TEST_F(SaveFileTest, LoadKeepsTheDefaultsWithoutAFileOrWhenAFolderStandsThere) {
    loadSaveData(tg.game);
    EXPECT_EQ(encodeSaveData(tg.game.save), defaultFileBytes());

    fs::create_directory(path());
    loadSaveData(tg.game);
    EXPECT_EQ(encodeSaveData(tg.game.save), defaultFileBytes());
}

TEST_F(SaveFileTest, ANameWithAFullStopIsWrittenAndReadBackAsThreeBytes) {
    tg.game.save.highScoreName = "A.B";
    tg.game.save.highScore = 4321;
    writeSaveData(tg.game);
    const Bytes written = readFile();
    ASSERT_EQ(written.size(), 127u);
    EXPECT_EQ(written[20], 0x41);
    EXPECT_EQ(written[21], 0x2E);
    EXPECT_EQ(written[22], 0x42);
    // The temporary file must be gone once the save is in place.
    EXPECT_FALSE(fs::exists(path().string() + ".tmp"));

    // A second game on the same work folder starts with its own defaults, so the values it shows
    // after loading can only come from the file.
    TestGame other{[&] {
        HeadlessOptions o;
        o.workDir = tg.platform.workDir();
        return o;
    }()};
    loadSaveData(other.game);
    EXPECT_EQ(other.game.save.highScoreName, "A.B");
    EXPECT_EQ(other.game.save.highScore, 4321);
}

TEST_F(SaveFileTest, ASaveThatCannotBeWrittenSaysSoAndLeavesTheOldFile) {
    // A folder in the way of the temporary file: the save fails before the old file is touched.
    const Bytes old = {9, 9, 9};
    writeFile(old);
    fs::create_directory(path().string() + ".tmp");
    // A file inside keeps the folder from being removed as an empty one, so the temporary path
    // stays blocked.
    std::ofstream(path().string() + ".tmp/keep") << "x";
    tg.game.save.highScore = 77;

    testing::internal::CaptureStderr();
    writeSaveData(tg.game);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("save was not written"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The three old bytes must survive whole, neither cut short nor partly replaced.
    EXPECT_EQ(readFile(), old);

    // A folder where the save file belongs stays a folder.
    fs::remove_all(path().string() + ".tmp");
    // The old file has to go before a folder can take its name. The temporary path is free again
    // by now, so this failure comes from the save path itself.
    fs::remove(path());
    fs::create_directory(path());
    testing::internal::CaptureStderr();
    writeSaveData(tg.game);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("save was not written"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(path()));
}

}  // namespace
}  // namespace quindle::test
