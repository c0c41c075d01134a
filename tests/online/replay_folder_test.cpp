// The folder of online rounds' replays: a round's replay is written there whole and reads back
// as the same round, the oldest replays go once there are more than fifty, and nothing else in
// the folder is touched.
#include "online/replay_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/command_line.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    TempFolder() {
        path = fs::temp_directory_path() /
               ("quindle-replays-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string folder() const { return path.string() + "/replays/"; }
    fs::path path;
};

online::Replay someRound() {
    std::vector<TickInputs> ticks(40);
    for (size_t t = 0; t < ticks.size(); ++t) {
        ticks[t][0].action = static_cast<InputAction>(t % 10);
        ticks[t][1].escape = t == ticks.size() - 1;
    }
    return online::Replay::of(1234, 1, ticks);
}

TEST(ReplayFolder, ARoundIsWrittenIntoAFolderMadeForItAndReadsBackTheSame) {
    TempFolder temp;
    TestGame tg;
    const online::Replay replay = someRound();
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), replay, 3));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(temp.folder())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // Named by the date and time, then the round.
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.size(), std::string("20261219-091500-round-3.qrp").size()) << name;
    EXPECT_NE(name.find("-round-3.qrp"), std::string::npos) << name;
    const auto bytes = tg.platform.readFile(files[0].string());
    ASSERT_TRUE(bytes);
    const online::ReadReplay back =
        online::decodeReplay(bytes->data(), bytes->size(), gameVersion());
    ASSERT_TRUE(back.replay) << back.problem;
    EXPECT_EQ(back.replay->seed, replay.seed);
    EXPECT_EQ(back.replay->parity, replay.parity);
    EXPECT_EQ(back.replay->inputBytes, replay.inputBytes);
    // No folder, no replay.
    EXPECT_FALSE(online::keepReplay(tg.platform, "", replay, 1));
}

TEST(ReplayFolder, TheNewestFiftyAreKeptAndOtherFilesLeftAlone) {
    TempFolder temp;
    TestGame tg;
    fs::create_directories(temp.folder());
    // 52 older replays, a second apart, and a file that is no replay.
    for (int i = 0; i < 52; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "20200101-00%02d%02d-round-1.qrp", i / 60, i % 60);
        std::ofstream(temp.folder() + name) << "old";
    }
    std::ofstream(temp.folder() + "notes.txt") << "mine";
    // Two rounds ending in the same second both stay.
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), someRound(), 1));
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), someRound(), 1));
    int replays = 0;
    for (const auto& e : fs::directory_iterator(temp.folder())) {
        replays += e.path().extension() == ".qrp" ? 1 : 0;
    }
    EXPECT_EQ(replays, 50);
    // The four oldest went; the next oldest and both new ones are there.
    EXPECT_FALSE(fs::exists(temp.folder() + "20200101-000003-round-1.qrp"));
    EXPECT_TRUE(fs::exists(temp.folder() + "20200101-000004-round-1.qrp"));
    EXPECT_TRUE(fs::exists(temp.folder() + "notes.txt"));
    int fresh = 0;
    for (const auto& e : fs::directory_iterator(temp.folder())) {
        fresh +=
            e.path().filename().string().rfind("2020", 0) != 0 && e.path().extension() == ".qrp"
                ? 1
                : 0;
    }
    EXPECT_EQ(fresh, 2);
}

}  // namespace
}  // namespace quindle::test
