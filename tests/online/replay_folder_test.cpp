// The folder of online rounds' replays: a round's replay is written there whole and reads back
// as the same round, named by its time, round and side; the oldest replays go once there are
// more than fifty, and nothing else in the folder is touched; the names read back, newest first.
#include "online/replay_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "replay_folder_fixture.h"
#include "shell/command_line.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;

using TempFolder = TempReplayFolder;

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
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), replay, 3, 2));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(temp.folder())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // Named by the date and time, then the round and the side this game played.
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.size(), std::string("20261219-091500-round-3-guest.qrp").size()) << name;
    EXPECT_NE(name.find("-round-3-guest.qrp"), std::string::npos) << name;
    const auto parsed = online::parseReplayFileName(name);
    ASSERT_TRUE(parsed) << name;
    EXPECT_GE(parsed->endedAt, before);
    EXPECT_LE(parsed->endedAt, std::time(nullptr));
    EXPECT_EQ(parsed->round, 3);
    EXPECT_EQ(parsed->ownPlayer, 2);
    const auto bytes = tg.platform.readFile(files[0].string());
    ASSERT_TRUE(bytes);
    const online::ReadReplay back =
        online::decodeReplay(bytes->data(), bytes->size(), gameVersion());
    ASSERT_TRUE(back.replay) << back.problem;
    EXPECT_EQ(back.replay->seed, replay.seed);
    EXPECT_EQ(back.replay->parity, replay.parity);
    EXPECT_EQ(back.replay->inputBytes, replay.inputBytes);
    // No folder, no replay.
    EXPECT_FALSE(online::keepReplay(tg.platform, "", replay, 1, 1));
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
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), someRound(), 1, 1));
    ASSERT_TRUE(online::keepReplay(tg.platform, temp.folder(), someRound(), 1, 1));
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

TEST(ReplayFolder, NamesSayWhenWhichRoundAndWhichSide) {
    // 2026-12-19 09:15:00 UTC.
    const std::time_t at = 1797671700;
    EXPECT_EQ(online::replayFileName(at, 1, 1), "20261219-091500-round-1-host.qrp");
    EXPECT_EQ(online::replayFileName(at, 12, 2), "20261219-091500-round-12-guest.qrp");
    struct Case {
        std::string name;
        bool parsed;
        int round, ownPlayer, repeats;
        std::time_t endedAt;
    };
    const Case cases[] = {
        {"20261219-091500-round-1-host.qrp", true, 1, 1, 0, at},
        {"20261219-091500-round-2-guestxx.qrp", true, 2, 2, 2, at},
        // Kept before the side was named: no side.
        {"20261219-091500-round-3.qrp", true, 3, 0, 0, at},
        {"20261219-091500-round-3x.qrp", true, 3, 0, 1, at},
        {"20200229-235959-round-1-host.qrp", true, 1, 1, 0, 1583020799},
        {"20261319-091500-round-1-host.qrp", false, 0, 0, 0, 0},  // month 13
        {"20261219-241500-round-1-host.qrp", false, 0, 0, 0, 0},  // hour 24
        {"20261219-091500-round--host.qrp", false, 0, 0, 0, 0},
        {"20261219-091500-round-1-hosts.qrp", false, 0, 0, 0, 0},
        {"20261219-091500-round-1-host.qrp.qrp", false, 0, 0, 0, 0},
        {"2026121-091500-round-1.qrp", false, 0, 0, 0, 0},
        {"my round.qrp", false, 0, 0, 0, 0},
        {".qrp", false, 0, 0, 0, 0},
        {"20261219-091500-round-1-host.txt", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = online::parseReplayFileName(c.name);
        ASSERT_EQ(got.has_value(), c.parsed);
        if (!got) continue;
        EXPECT_EQ(got->round, c.round);
        EXPECT_EQ(got->ownPlayer, c.ownPlayer);
        EXPECT_EQ(got->repeats, c.repeats);
        EXPECT_EQ(got->endedAt, c.endedAt);
    }
}

TEST(ReplayFolder, TheFolderReadsBackNewestFirstWithNamesOfOthersLast) {
    TempFolder temp;
    fs::create_directories(temp.folder());
    const std::string names[] = {"20261219-091500-round-1-host.qrp",
                                 "20261219-091700-round-2-host.qrp",
                                 "20261219-091700-round-2-hostx.qrp",
                                 "20250101-000000-round-1.qrp",
                                 "my round.qrp",
                                 "notes.txt"};
    for (const std::string& n : names) std::ofstream(temp.folder() + n) << "x";
    fs::create_directories(temp.folder() + "20271231-000000-round-1-host.qrp");  // a folder
    std::vector<std::string> order;
    for (const auto& e : online::listReplayFolder(temp.folder())) {
        order.push_back(e.fileName);
        EXPECT_EQ(e.path, temp.folder() + e.fileName);
    }
    const std::vector<std::string> expected = {
        "20271231-000000-round-1-host.qrp", "20261219-091700-round-2-hostx.qrp",
        "20261219-091700-round-2-host.qrp", "20261219-091500-round-1-host.qrp",
        "20250101-000000-round-1.qrp",      "my round.qrp"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(online::listReplayFolder(temp.folder() + "none/").empty());
    EXPECT_TRUE(online::listReplayFolder("").empty());
}

}  // namespace
}  // namespace quindle::test
