// The save file survives a kill at any moment: a child process saves over and over, the test
// kills it with SIGKILL at a random moment once it has finished a random number of saves, and
// the file must hold one whole save or the other. The child says when each save is done, so the
// kills land inside the saving however busy the machine is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "save/save_data.h"
#include "support/test_files.h"

namespace quindle {
namespace {

SaveData saveWithScore(int32_t score, const char* name) {
    SaveData data;
    data.highScore = score;
    data.highScoreName = name;
    for (int k = 0; k < recordCounterCount; ++k) data.recordCounters[k] = score + k;
    return data;
}

TEST(SaveDurability, KilledMidSaveLeavesOldOrNewFile) {
    HeadlessPlatform platform;  // a temporary working folder of its own
    const std::string file = platform.workDir() + "/" + saveFileName;
    const SaveData first = saveWithScore(1234, "OLD");
    const SaveData second = saveWithScore(98765, "NEW");
    const std::vector<uint8_t> firstBytes = encodeSaveData(first);
    const std::vector<uint8_t> secondBytes = encodeSaveData(second);

    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> killAfterMicros(0, 300);
    std::uniform_int_distribution<int> savesBeforeKill(1, 4);
    constexpr int kills = 300;
    int sawFirst = 0, sawSecond = 0;
    for (int attempt = 0; attempt < kills; ++attempt) {
        {
            Game game(platform);
            game.save = first;
            writeSaveData(game);
        }
        ASSERT_EQ(test::readBytes(file), firstBytes);

        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The real save path, over and over, alternating the two saves; a byte after each.
            close(done[0]);
            Game game(platform);
            for (int i = 0;; ++i) {
                game.save = (i % 2 == 0) ? second : first;
                writeSaveData(game);
                const char mark = 1;
                if (write(done[1], &mark, 1) != 1) _exit(1);
            }
        }
        close(done[1]);
        // After an odd number of saves the file holds the second, after an even one the first;
        // the kill then falls somewhere in the saves that follow.
        bool childSaving = true;
        for (int n = savesBeforeKill(rng); n > 0 && childSaving; --n) {
            char mark = 0;
            childSaving = read(done[0], &mark, 1) == 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        ASSERT_TRUE(childSaving) << "the saving child ended by itself";
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::vector<uint8_t> now = test::readBytes(file);
        ASSERT_EQ(now.size(), static_cast<size_t>(saveFileSize)) << "after kill " << attempt;
        if (now == firstBytes) {
            ++sawFirst;
        } else {
            ASSERT_EQ(now, secondBytes) << "torn save after kill " << attempt;
            ++sawSecond;
        }
    }
    // Both outcomes must have occurred, or the kills were not landing inside the saving.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
    std::printf("%d kills: %d left the first save, %d the second\n", kills, sawFirst, sawSecond);
}

}  // namespace
}  // namespace quindle
