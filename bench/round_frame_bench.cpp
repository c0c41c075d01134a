// Composing the heaviest round frame on the software renderer, and the same frame under the
// closing fade, as ratios to one copy of an opaque full-screen picture in the same run (goal for
// the fading frame: at most 4); the opening fade, a single-player round and the title beside
// them, for information.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "game/screen.h"
#include "shell/round.h"
#include "shell/startup.h"
#include "support/harness.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

std::unique_ptr<test::TestGame> makeScene() {
    HeadlessOptions o = test::TestGame::defaultOptions();
    o.logDraws = false;
    auto t = std::make_unique<test::TestGame>(o);
    t->platform.openGraphics(640, 480, 0, 60);
    loadAssets(t->game);
    return t;
}

// A battle at its busiest: both holds full, both handlers ready with a bag, both planes on
// the track, both panels full, the background on, the opening fade over.
void setUpHeaviestBattle(Game& game) {
    game.gameMode = TwoPlayerBattle;
    game.save.backgroundOn = 1;
    setUpRound(game);
    for (int n = 1; n <= 2; ++n) {
        for (int c = 1; c <= gridCells; ++c) {
            game.grid(n)[c] = (rowOf(c) + layerOf(c)) % 2 + 2 * (columnOf(c) % 2);
        }
        game.player(n).planeProgress = 150;
        game.player(n).score = 8888;
    }
    game.round.fadeLevel = 0.0f;
}

// The yardstick: every pixel of the screen copied once, from a picture without holes (the
// play-field picture has holes, which a copy skips), on pixels the painter knows nothing of.
void BM_FullScreenCopy(benchmark::State& state) {
    auto t = makeScene();
    std::vector<uint32_t> px(640 * 480);
    uint32_t seed = 1;
    for (uint32_t& v : px) {
        seed = seed * 1664525u + 1013904223u;
        v = 0xFF000000u | (seed >> 8);
    }
    HeadlessPlatform& p = t->platform;
    test::writeBytes(p.workDir() + "/opaque.png", test::encodePng(640, 480, px, false));
    const ImageRef opaque = p.loadImage("opaque.png");
    if (!opaque) {
        state.SkipWithError("the opaque picture did not load");
        return;
    }
    for (auto _ : state) {
        p.drawImage(opaque, 0, 0, 0);
        p.finishFrame();
    }
}
BENCHMARK(BM_FullScreenCopy);

// The background creeps a pixel a tick, here along both axes at once, so every frame draws
// the background again where it shows, as a round's frames do.
void driftOneStep(Game& game) {
    for (Backdrop* b : {&game.backdrop, &game.round.backdrop}) {
        ++b->offsetX;
        ++b->offsetY;
    }
}

void BM_HeaviestRoundFrame(benchmark::State& state) {
    auto t = makeScene();
    setUpHeaviestBattle(t->game);
    for (auto _ : state) {
        driftOneStep(t->game);
        showRoundFrame(t->game);
        t->platform.finishFrame();
    }
}
BENCHMARK(BM_HeaviestRoundFrame);

// A round that ended on full holds fades out over that same picture, as the end of a round
// does: the ticker has stopped, so nothing moves beneath the fade, and its opacity steps up
// a frame at a time through the fade's translucent frames (from the first again where the
// fade would reach black).
void BM_HeaviestFadingFrame(benchmark::State& state) {
    auto t = makeScene();
    setUpHeaviestBattle(t->game);
    RoundState& round = t->game.round;
    round.fadeState = FadeOut;
    for (auto _ : state) {
        stepFade(t->game.round);
        if (round.fadeLevel > 0.998f) {  // as good as black: not translucent
            round.fadeState = FadeOut;
            round.fadeLevel = 0.0f;
            stepFade(t->game.round);
        }
        showRoundFrame(t->game);
        t->platform.finishFrame();
    }
}
BENCHMARK(BM_HeaviestFadingFrame);

// A battle fading in at its start, when its background drifts beneath the fade every tick
// (holds still empty, as a round begins).
void BM_OpeningFadeFrame(benchmark::State& state) {
    auto t = makeScene();
    t->game.gameMode = TwoPlayerBattle;
    t->game.save.backgroundOn = 1;
    setUpRound(t->game);
    RoundState& round = t->game.round;
    for (auto _ : state) {
        driftOneStep(t->game);
        round.fadeLevel -= 0.03f;
        if (round.fadeLevel <= 0.0f) round.fadeLevel = 0.97f;
        showRoundFrame(t->game);
        t->platform.finishFrame();
    }
}
BENCHMARK(BM_OpeningFadeFrame);

void BM_SinglePlayerFrame(benchmark::State& state) {
    auto t = makeScene();
    t->game.gameMode = SinglePlayer;
    setUpRound(t->game);
    t->game.round.fadeLevel = 0.0f;
    for (int c = 1; c <= gridCells / 2; ++c) t->game.grid(1)[c] = c % 6;
    for (auto _ : state) {
        driftOneStep(t->game);
        showRoundFrame(t->game);
        t->platform.finishFrame();
    }
}
BENCHMARK(BM_SinglePlayerFrame);

// The title: the background drifting beneath the title picture, every pixel drawn again.
void BM_TitleFrame(benchmark::State& state) {
    auto t = makeScene();
    t->game.save.backgroundOn = 1;
    for (auto _ : state) {
        driftOneStep(t->game);
        drawTitleBackdrop(t->game, 1.0f);
        t->platform.finishFrame();
    }
}
BENCHMARK(BM_TitleFrame);

// Keeps each benchmark's time per iteration, so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration)
                nsPerIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace quindle

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    quindle::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.nsPerIteration;
    const auto copy = t.find("BM_FullScreenCopy");
    if (copy != t.end() && copy->second > 0) {
        for (const char* name : {"BM_HeaviestRoundFrame", "BM_HeaviestFadingFrame",
                                 "BM_OpeningFadeFrame", "BM_SinglePlayerFrame", "BM_TitleFrame"}) {
            const auto frame = t.find(name);
            if (frame == t.end()) continue;
            std::printf("%s / full-screen copy: %.2f%s\n", name, frame->second / copy->second,
                        frame->first == "BM_HeaviestFadingFrame" ? " (goal: at most 4)" : "");
        }
    }
    benchmark::Shutdown();
    return 0;
}
