// Shared fixture of the round tests: a game on the headless platform with its artwork loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bag_grid.h"
#include "game/screen.h"
#include "shell/round.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {

class RoundTest : public ::testing::Test {
protected:
    TestGame t{TestGame::drawLogOptions()};
    Game& game = t.game;
    HeadlessPlatform& hp = t.platform;

    void SetUp() override {
        ASSERT_TRUE(hp.openGraphics(640, 480, 0, 60));
        loadAssets(game);
        hp.clearLogs();
    }

    // A round set up in the given mode, with the logs cleared afterwards.
    void startRound(int mode) {
        game.gameMode = mode;
        setUpRound(game);
        hp.clearLogs();
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            PassInput input(hp);
            TickEffects effects;
            runRoundTick(game, input, effects);
        }
    }

    std::vector<DrawCall> drawsOf(ImageRef image) {
        std::vector<DrawCall> out;
        for (const DrawCall& d : hp.drawLog()) {
            if (d.op == DrawCall::Image && d.image == image) out.push_back(d);
        }
        return out;
    }
};

// The kind of the bag at (row, column, layer) in a hold filled so that no line of any type
// forms: neighbours along every stack, lane, row and diagonal differ.
constexpr int32_t lineFreeKind(int row, int column, int layer) {
    return (row + layer) % 2 + 2 * (column % 2);
}

inline void fillWithoutLines(BagGrid& grid) {
    for (int n = 1; n <= gridCells; ++n) grid[n] = lineFreeKind(rowOf(n), columnOf(n), layerOf(n));
}

}  // namespace quindle::test
