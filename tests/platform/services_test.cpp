// Random numbers, files, message boxes and the end of the program on the headless platform.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>

#include "platform/headless/headless.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

// Checks platform services through direct calls, reading the outcome from return values, from the
// platform's own logs or from disk. Each test builds its own HeadlessPlatform, so the tests share
// no object, but order counts inside a test: a seed comes before the draws it governs, answers are
// queued before the questions that use them, and later file checks rely on files written earlier
// in the same test.
TEST(Random, IsPcg32AndRepeatsForTheSameSeed) {
    HeadlessPlatform p;
    p.seedRandom(42);
    // The first outputs of the generator's published demonstration (seed 42, stream 54); the
    // full 32-bit range hands a draw through unchanged, offset by INT_MIN.
    for (uint32_t want : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u})
        EXPECT_EQ(static_cast<uint32_t>(p.randomInt(INT_MIN, INT_MAX)) ^ 0x80000000u, want);

    std::vector<int> first, second;
    p.seedRandom(7);
    for (int i = 0; i < 20; ++i) first.push_back(p.randomInt(1, 6));
    // Seeding again has to rewind the sequence; without it the second list would carry on from
    // where the first stopped.
    p.seedRandom(7);
    for (int i = 0; i < 20; ++i) second.push_back(p.randomInt(6, 1));  // either order
    EXPECT_EQ(first, second);
}

TEST(Random, StaysInItsBoundsEvenlyAndIsLogged) {
    HeadlessPlatform p;
    p.seedRandom(1);
    std::map<int, int> counts;
    // The range -2..3 holds six values, so 60000 draws give about 10000 of each. One standard
    // deviation is about 91, which makes the tolerance of 400 more than four of them, and the
    // fixed seed repeats the same counts on every run.
    for (int i = 0; i < 60000; ++i) counts[p.randomInt(3, -2)]++;
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 3);
    for (auto [value, n] : counts) EXPECT_NEAR(n, 10000, 400) << value;

    EXPECT_EQ(p.randomInt(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        // At the ends of int a signed step past a bound, such as INT_MAX + 1, would overflow, so
        // the range must be worked out without one.
        int v = p.randomInt(INT_MAX, INT_MAX - 1);
        EXPECT_TRUE(v == INT_MAX || v == INT_MAX - 1);
        EXPECT_LE(p.randomInt(INT_MIN, INT_MIN + 2), INT_MIN + 2);
    }
    // With the earlier draws dropped, the single entry must come from the next call. It keeps the
    // bounds as they were passed, 9 then 4, unsorted.
    p.randomLog().clear();
    int v = p.randomInt(9, 4);
    ASSERT_EQ(p.randomLog().size(), 1u);
    EXPECT_EQ(p.randomLog()[0].lo, 9);
    EXPECT_EQ(p.randomLog()[0].hi, 4);
    EXPECT_EQ(p.randomLog()[0].result, v);
}

TEST(Files, ReadWriteAndReplaceInTheWorkFolder) {
    HeadlessPlatform p;
    const std::string& dir = p.workDir();
    EXPECT_FALSE(p.isRegularFile("save.qdl"));
    EXPECT_FALSE(p.readFile("save.qdl").has_value());
    EXPECT_NE(p.lastError().find("save.qdl"), std::string::npos);

    ASSERT_TRUE(p.writeFileAtomic("save.qdl", {1, 2, 3}));
    EXPECT_TRUE(p.isRegularFile("save.qdl"));
    EXPECT_EQ(p.readFile("save.qdl"), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(p.writeFileAtomic("save.qdl", {9}));
    EXPECT_EQ(p.readFile("save.qdl"), (std::vector<uint8_t>{9}));
    EXPECT_FALSE(std::filesystem::exists(dir + "/save.qdl.tmp"));
    // An empty file reads back as an empty vector, which is not the same as the missing value of a
    // failed read.
    ASSERT_TRUE(p.writeFileAtomic("empty", {}));
    EXPECT_EQ(p.readFile("empty"), std::vector<uint8_t>{});

    std::filesystem::create_directory(dir + "/folder");
    EXPECT_FALSE(p.isRegularFile("folder"));
    EXPECT_FALSE(p.readFile("folder").has_value());

    // When the file cannot be written (here its temporary name is taken by a folder), the old
    // file stays as it was.
    std::filesystem::create_directory(dir + "/save.qdl.tmp");
    EXPECT_FALSE(p.writeFileAtomic("save.qdl", {7, 7}));
    EXPECT_NE(p.lastError().find("save.qdl"), std::string::npos) << p.lastError();
    EXPECT_EQ(p.readFile("save.qdl"), (std::vector<uint8_t>{9}));
    // Missing folders on the way are made; a file standing where a folder should be is a
    // failure.
    EXPECT_TRUE(p.writeFileAtomic("no/such/folder/save.qdl", {1}));
    EXPECT_EQ(p.readFile("no/such/folder/save.qdl"), (std::vector<uint8_t>{1}));
    // Here "empty" is the regular file written above, so no folder of that name can be made.
    EXPECT_FALSE(p.writeFileAtomic("empty/folder/save.qdl", {1}));
}

TEST(Files, TemporaryWorkFolderGoesAndAssetsAreLinkedIn) {
    HeadlessPlatform game;  // its work folder stands in for the game folder
    const std::filesystem::path assets = game.workDir();
    std::filesystem::create_directories(assets / "Graphics");
    std::filesystem::create_directories(assets / "Audio");
    ASSERT_TRUE(test::writeBytes((assets / "Graphics" / "dot.png").string(),
                                 test::encodePng(1, 1, {0xFFFFFFFF}, false)));
    // Declared outside the block because the path is still needed after the platform, and its
    // folder with it, is gone.
    std::string dir;
    {
        HeadlessOptions o;
        o.assetDir = assets.string();
        HeadlessPlatform p(o);
        dir = p.workDir();
        EXPECT_NE(dir, assets.string());
        EXPECT_TRUE(p.isRegularFile("Graphics/dot.png"));
        EXPECT_NE(p.loadImage("Graphics/dot.png"), 0);
        EXPECT_TRUE(std::filesystem::is_directory(dir + "/Audio"));
    }
    // Cleaning up must remove the links without following them, or the game's own files would go
    // too.
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_TRUE(std::filesystem::exists(assets / "Graphics" / "dot.png")) << "assets untouched";
}

TEST(MessageBoxes, ScriptedAnswersThenClosed) {
    HeadlessPlatform p;
    p.queueAnswer(1);
    p.queueAnswer(0);
    EXPECT_EQ(p.askYesNoCancel("Full screen?"), 1);
    EXPECT_EQ(p.askYesNoCancel("32 Bit colour depth?"), 0);
    // Answers come back in the order queued; with both used up, the third question gets -1, and it
    // is still recorded.
    EXPECT_EQ(p.askYesNoCancel("Again?"), -1);
    EXPECT_EQ(p.questions(),
              (std::vector<std::string>{"Full screen?", "32 Bit colour depth?", "Again?"}));
    p.showError("no display");
    EXPECT_EQ(p.errorsShown(), std::vector<std::string>{"no display"});
}

TEST(Process, EndProgramUnwindsWithItsStatus) {
    HeadlessPlatform p;
    try {
        p.endProgram(3);
        FAIL() << "endProgram returned";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
}

}  // namespace
}  // namespace quindle
