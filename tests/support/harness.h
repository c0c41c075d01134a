// A game on the headless platform with the generated artwork linked into a temporary folder.
#pragma once

#include <memory>

#include "platform/headless/headless.h"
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
    // For tests that read only the logs: drawing is logged but no pixel is drawn or read back.
    // A test that looks at pixels after all turns them on with setRenderPixels(true) first.
    static HeadlessOptions drawLogOptions() {
        HeadlessOptions o = defaultOptions();
        o.renderPixels = false;
        return o;
    }

    HeadlessPlatform platform;
    Game game;
};

}  // namespace quindle::test
