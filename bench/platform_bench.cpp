// The platform's figures: paced presents on the real clock, the cost of a heavy frame on the
// software renderer against one full-screen copy, and the mixer's cost against real time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl_platform.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

constexpr int pacedFrames = 600;
constexpr double frameMs = 1000.0 / 60.0;
constexpr int bagWidth = 90, bagHeight = 42;
constexpr int bagDraws = 160;
constexpr int tileSize = 64;
constexpr int voices = 16;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 600 presents paced at 60 Hz on the real platform (SDL's dummy display unless a video driver
// is chosen): the mean interval, the 99th percentile of the deviation from 16.667 ms, and the
// process's CPU time as a share of one core while it paces (goal: at most 2 %).
//
// Each frame is drawn before it is shown, as every frame of the game is, with one pixel so the
// drawing itself costs nothing: in a window at the picture's own size the frame is then drawn
// where it is shown, and the present only shows it. A frame that nothing was drawn in goes
// through the picture buffer and is copied to the window at every present, as a scaled window
// or full screen does: that figure is shown beside, without a goal.
void pacedPresents(benchmark::State& state, bool drawEachFrame) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto p = createSdlPlatform();
    if (!p || !p->openGraphics(640, 480, 0, 60)) {
        state.SkipWithError("no display could be opened");
        return;
    }
    const auto draw = [&] {
        if (!drawEachFrame) return;
        p->setDrawColour(255, 255, 255);
        p->drawRect(0, 0, 1, 1);
    };
    for (auto _ : state) {
        draw();
        p->presentFrame(Present::Paced);  // starts the schedule
        std::vector<double> at;
        at.reserve(pacedFrames + 1);
        const double cpuStart = processCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        at.push_back(0);
        for (int i = 0; i < pacedFrames; ++i) {
            draw();
            p->presentFrame(Present::Paced);
            at.push_back(std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - wallStart)
                             .count());
        }
        const double wall = at.back() / 1000.0;
        const double cpu = processCpuSeconds() - cpuStart;
        std::vector<double> deviation;
        for (size_t i = 1; i < at.size(); ++i)
            deviation.push_back(std::abs(at[i] - at[i - 1] - frameMs));
        std::sort(deviation.begin(), deviation.end());
        state.counters["mean_interval_ms"] = at.back() / pacedFrames;
        state.counters["p99_deviation_ms"] =
            deviation[static_cast<size_t>(0.99 * static_cast<double>(deviation.size() - 1))];
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        // The share of that spent showing the picture, measured with unpaced presents; the
        // rest is the pacing.
        const double cpuBeforeShow = processCpuSeconds();
        for (int i = 0; i < pacedFrames / 4; ++i) {
            draw();
            p->presentFrame(Present::Now);
        }
        const double showCpu = (processCpuSeconds() - cpuBeforeShow) / (pacedFrames / 4);
        state.counters["cpu_percent_showing"] = 100.0 * showCpu * pacedFrames / wall;
    }
}

void BM_PacedPresents(benchmark::State& state) { pacedPresents(state, true); }
BENCHMARK(BM_PacedPresents)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PacedPresentsThroughTheBuffer(benchmark::State& state) { pacedPresents(state, false); }
BENCHMARK(BM_PacedPresentsThroughTheBuffer)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct Pictures {
    HeadlessPlatform p{[] {
        HeadlessOptions o;
        o.logDraws = false;
        return o;
    }()};
    ImageRef tile = 0, screen = 0, bags = 0;

    ImageRef make(const std::string& name, int w, int h, uint32_t seed) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Some pixels in the mask colour, so masked drawing has holes to skip.
            px[i] = (seed >> 28) == 0 ? 0xFFFF00FFu : (0xFF000000u | (seed >> 8));
        }
        test::writeBytes(p.workDir() + "/" + name, test::encodePng(w, h, px, false));
        return p.loadImage(name);
    }
    Pictures() {
        p.setMaskColour(255, 0, 255);
        tile = make("tile.png", tileSize, tileSize, 1);
        screen = make("screen.png", 640, 480, 2);
        bags = make("bags.png", bagWidth, bagHeight, 3);
    }
};

// A heavy play-screen frame: tiled background, a full-screen picture, 160 bag-sized draws in
// alpha mode and a full-screen translucent rectangle. Reported with its ratio to one copy.
void BM_HeavyFrame(benchmark::State& state) {
    Pictures pics;
    HeadlessPlatform& p = pics.p;
    // The yardstick: the full-screen picture drawn as the game draws pictures (masked, so its
    // mask-colour pixels are skipped); a plain opaque copy is shown beside it.
    auto copyOnce = [&](BlendMode blend) {
        constexpr int rounds = 200;
        p.setBlendMode(blend);
        p.setDrawAlpha(1);
        p.setDrawColour(255, 255, 255);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            p.drawImage(pics.screen, 0, 0, 0);
            p.finishFrame();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               rounds;
    };
    const double copyBefore = copyOnce(BlendMode::Masked);
    const double solidBefore = copyOnce(BlendMode::Solid);
    int offset = 0;
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        p.setBlendMode(BlendMode::Masked);
        p.setDrawAlpha(1);
        p.setDrawColour(150, 150, 150);
        p.tileImage(pics.tile, offset, -offset, 0);
        p.setDrawColour(255, 255, 255);
        p.drawImage(pics.screen, 0, 0, 0);
        p.setBlendMode(BlendMode::Alpha);
        p.setDrawAlpha(0.6f);
        for (int i = 0; i < bagDraws; ++i)
            p.drawImage(pics.bags, (i * 37) % (640 - bagWidth), (i * 53) % (480 - bagHeight), 0);
        p.setDrawColour(0, 0, 0);
        p.setDrawAlpha(0.5f);
        p.drawRect(0, 0, 640, 480);
        p.finishFrame();
        offset = (offset + 1) % tileSize;
        ++frames;
    }
    const double frame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(frames);
    const double copy = (copyBefore + copyOnce(BlendMode::Masked)) / 2;
    const double solid = (solidBefore + copyOnce(BlendMode::Solid)) / 2;
    state.counters["copy_us"] = copy * 1e6;
    state.counters["ratio_to_copy"] = frame / copy;
    state.counters["ratio_to_opaque_copy"] = frame / solid;
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

// One second of 16 voices (looping, each at its own volume and pan) mixed: reported as a share
// of the second it plays for.
void BM_MixSixteenVoicesOneSecond(benchmark::State& state) {
    HeadlessPlatform p;
    for (int v = 0; v < voices; ++v) {
        std::vector<int16_t> pcm(static_cast<size_t>(HeadlessPlatform::mixRate) * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::sin(static_cast<double>(i) * 0.01 * (v + 1)) * 8000);
        ChannelRef ch = p.playSound(p.addSoundPcm(std::move(pcm), 1));
        p.setChannelVolume(ch, 0.5f + 0.03f * static_cast<float>(v));
        p.setChannelPan(ch, -1.0f + 0.125f * static_cast<float>(v));
    }
    std::vector<int16_t> out(static_cast<size_t>(HeadlessPlatform::mixRate) * 2);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        p.mix(out.data(), HeadlessPlatform::mixRate);
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    state.counters["percent_of_real_time"] = 100.0 * seconds / static_cast<double>(runs);
}
BENCHMARK(BM_MixSixteenVoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quindle
