// A game on the headless platform with the generated artwork linked into a temporary folder.
#pragma once

#include <memory>

#include "platform/headless.h"
#include "game/game.h"

namespace quindle::test {

struct TestGame {
    explicit TestGame(HeadlessOptions options = defaultOptions())
        : platform(options), game(platform) {}

    static HeadlessOptions defaultOptions() {
        HeadlessOptions o;
        o.assetDir = QUINDLE_GAME_DIR;
        o.virtualTimeLimitMs = 4LL * 3600 * 1000;
        return o;
    }

    HeadlessPlatform platform;
    Game game;
};

}  // namespace quindle::test
