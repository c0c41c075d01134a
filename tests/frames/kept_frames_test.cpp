// Rounds played frame after frame twice, side by side: once drawing again only what changed
// since the frame before, once drawing every frame whole. Every pixel of every frame must be
// the same both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "game/screen.h"
#include "shell/round.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// The first pixel in which the two presented frames differ, or "" when none does.
std::string firstDifference(const HeadlessPlatform& a, const HeadlessPlatform& b) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (a.presentedPixel(x, y) != b.presentedPixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

struct Sequence {
    std::string name;
    int mode;
    int frames;
    // What happens before frame n (the same in both games): keys, ticks, state.
    std::function<void(TestGame&, int n)> step;
};

// Keys that move both handlers about and throw, in a pattern that changes every few ticks.
void playSomeKeys(TestGame& t, int n) {
    static const int keys[] = {vk::A,    vk::D,     vk::W,  vk::S,    vk::Space,
                               vk::Left, vk::Right, vk::Up, vk::Down, vk::RightCtrl};
    const int key = keys[(n / 3) % 10], last = keys[((n + 29) / 3) % 10];
    if (n % 3 == 0) {
        t.platform.releaseKey(last);
        t.platform.pressKey(key);
    }
    PassInput input(t.platform);
    TickEffects effects;
    runRoundTick(t.game, input, effects);
}

std::vector<Sequence> sequences() {
    return {
        {"a battle from its fade-in on", TwoPlayerBattle, 90,
         [](TestGame& t, int n) { playSomeKeys(t, n); }},
        {"a single-player round from its fade-in on", SinglePlayer, 60,
         [](TestGame& t, int n) { playSomeKeys(t, n); }},
        {"a full battle hold fading out, with frames drawn twice between ticks", TwoPlayerBattle,
         40,
         [](TestGame& t, int n) {
             if (n == 0) {
                 for (int p = 1; p <= 2; ++p)
                     for (int c = 1; c <= gridCells; ++c)
                         t.game.grid(p)[c] = (rowOf(c) + layerOf(c)) % 2 + 2 * (columnOf(c) % 2);
                 t.game.round.fadeLevel = 0.0f;
                 t.game.round.fadeState = FadeDone;
             }
             if (n == 10) t.game.round.fadeState = FadeOut;
             if (n % 2 == 0) return;  // the same frame again
             PassInput input(t.platform);
             TickEffects effects;
             runRoundTick(t.game, input, effects);
             if (n == 21) t.game.save.backgroundOn = 0;  // the background switched off
             if (n == 25) t.game.grid(1)[7] = 0;         // a bag gone
         }},
        {"a full battle hold under the end of a round's fade, nothing moving beneath it, to "
         "black and back",
         TwoPlayerBattle, 80,
         [](TestGame& t, int n) {
             RoundState& round = t.game.round;
             if (n == 0) {
                 for (int p = 1; p <= 2; ++p)
                     for (int c = 1; c <= gridCells; ++c)
                         t.game.grid(p)[c] = (rowOf(c) + layerOf(c)) % 2 + 2 * (columnOf(c) % 2);
                 round.fadeLevel = 0.0f;
                 round.fadeState = FadeOut;
             }
             if (n == 30) return;                        // the same faded frame again
             if (n == 20) t.game.grid(1)[7] = 0;         // a bag gone under the fade
             if (n == 25) t.game.save.backgroundOn = 0;  // the background gone under it
             if (n == 45) {                              // the same picture without a fade
                 round.fadeState = FadeDone;
                 round.fadeLevel = 0.0f;
             }
             if (n == 47) {  // fading again from half-way, to black
                 round.fadeState = FadeOut;
                 round.fadeLevel = 0.5f;
             }
             if (n == 55) t.game.grid(2)[9] = 0;  // a change beneath the fade
             if (n == 75) {                       // past black: fading in, the bags moving
                 round.fadeState = FadeIn;
                 round.fadeLevel = 0.5f;
             }
             stepFade(t.game.round);
         }},
    };
}

TEST(KeptFrames, EveryFrameDrawnInPartIsTheWholeFrame) {
    for (const Sequence& s : sequences()) {
        SCOPED_TRACE(s.name);
        TestGame kept, whole;
        for (TestGame* t : {&kept, &whole}) {
            ASSERT_TRUE(t->platform.openGraphics(640, 480, 0, 60));
            loadAssets(t->game);
            t->game.gameMode = s.mode;
            t->game.save.backgroundOn = 1;
            setUpRound(t->game);
        }
        for (int n = 0; n < s.frames; ++n) {
            SCOPED_TRACE("frame " + std::to_string(n));
            for (TestGame* t : {&kept, &whole}) {
                s.step(*t, n);
                if (t == &whole) t->platform.forgetDrawnPixels();
                showRoundFrame(t->game);
                t->platform.presentFrame(Present::Now);
            }
            ASSERT_EQ(kept.game.grid(1), whole.game.grid(1)) << "the two rounds went apart";
            const std::string at = firstDifference(kept.platform, whole.platform);
            ASSERT_EQ(at, "") << "the frames differ first at " << at;
        }
    }
}

}  // namespace
}  // namespace quindle::test
