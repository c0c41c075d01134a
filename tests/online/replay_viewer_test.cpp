// quindle --replay on the headless platform: the file is judged before any window opens, the
// round is shown at its own speed in a window with no question asked, REPLAY and ESC TO LEAVE
// in its corner and its result banners after its last tick, Esc ends it, and the program ends
// with status 0.
#include <gtest/gtest.h>

#include "frontend/play_screen.h"
#include "menus/screen_text.h"
#include "net_fixture.h"
#include "online/replay_file.h"
#include "shell/command_line.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

std::vector<uint8_t> replayBytes(int ticks) {
    const RecordedRound r = botRound(3, ticks);
    return online::encodeReplay(online::Replay::of(3, 1, r.inputs), gameVersion());
}

int runReplayToItsEnd(TestGame& tg, const std::vector<uint8_t>& bytes) {
    try {
        runReplay(tg.game, bytes);
    } catch (const ProgramEnded& e) {
        return e.status;
    }
    return -1;
}

TEST(ReplayWindow, ShowsEveryTickAtTheRoundsSpeedThenEnds) {
    TestGame tg(TestGame::drawLogOptions());
    const int ticks = 100;
    EXPECT_EQ(runReplayToItsEnd(tg, replayBytes(ticks)), 0);
    EXPECT_TRUE(tg.platform.questions().empty());
    EXPECT_EQ(tg.platform.graphicsDepth(), 0);
    // One picture a tick, then two seconds of the last one.
    const auto& presents = tg.platform.presentLog();
    int roundFrames = 0;
    for (const PresentCall& p : presents) roundFrames += p.mode == Present::Now ? 1 : 0;
    EXPECT_EQ(roundFrames, ticks + 2 * roundTickRate);
    EXPECT_GE(tg.platform.now(), (ticks + 2 * roundTickRate) * 1000 / roundTickRate);
    bool bagsDrawn = false;
    for (const DrawCall& d : tg.platform.drawLog()) bagsDrawn |= d.image == tg.game.assets.bags;
    EXPECT_TRUE(bagsDrawn);
}

TEST(ReplayWindow, TheCornerSaysReplayAndTheBannersShowForTwoSecondsAfterTheLastTick) {
    TestGame tg(TestGame::drawLogOptions());
    FrameRecorder rec(tg.platform);
    // Player 2 leaves in the 41st tick: the round ends by Esc, GAME OVER over both holds.
    std::vector<TickInputs> ticks(41);
    ticks.back()[1].escape = true;
    const int32_t roundTicks = static_cast<int32_t>(ticks.size());
    EXPECT_EQ(
        runReplayToItsEnd(tg, online::encodeReplay(online::Replay::of(5, 0, ticks), gameVersion())),
        0);
    std::vector<int> bannerFrames;
    int roundFrames = 0;
    for (int f = 1; f <= rec.count(); ++f) {
        const Frame& frame = rec.frame(f);
        if (textAt(frame, tg.game.assets, 4).empty()) continue;  // the window's first black
        ++roundFrames;
        SCOPED_TRACE(f);
        EXPECT_EQ(textAt(frame, tg.game.assets, 4), "REPLAY");
        EXPECT_EQ(textAt(frame, tg.game.assets, 16), "ESC TO LEAVE");
        int banners = 0;
        for (const DrawCall& d : frame.draws) {
            if (d.op == DrawCall::Image && d.image == tg.game.assets.winlose) {
                EXPECT_EQ(d.frame, BannerGameOver);
                ++banners;
            }
        }
        if (banners > 0) bannerFrames.push_back(f);
        EXPECT_EQ(banners, roundFrames >= roundTicks ? 2 : 0) << "frame " << f;
    }
    // The frame of the last tick and the two seconds after it; then the program ended.
    EXPECT_EQ(roundFrames, roundTicks + 2 * roundTickRate);
    EXPECT_EQ(bannerFrames.size(), static_cast<size_t>(1 + 2 * roundTickRate));
}

TEST(ReplayWindow, EscEndsItWithStatusZero) {
    TestGame tg(TestGame::drawLogOptions());
    tg.platform.at(1000, [](HeadlessPlatform& p) { p.addKeyHits(vk::Escape, 1); });
    EXPECT_EQ(runReplayToItsEnd(tg, replayBytes(600)), 0);
    const int64_t shown = static_cast<int64_t>(tg.platform.presentLog().size());
    EXPECT_GE(shown, 1);
    EXPECT_LE(tg.platform.now(), 1000 + 2 * 1000 / roundTickRate);
}

TEST(ReplayWindow, ABadFileIsJudgedBeforeAnyWindow) {
    std::vector<uint8_t> bytes = replayBytes(50);
    EXPECT_EQ(checkReplayFile(bytes), "");
    bytes[bytes.size() / 2] ^= 0x20;
    EXPECT_NE(checkReplayFile(bytes).find("damaged"), std::string::npos) << checkReplayFile(bytes);
    EXPECT_NE(checkReplayFile({}).find("not a Quindle replay"), std::string::npos);
}

}  // namespace
}  // namespace quindle::test
