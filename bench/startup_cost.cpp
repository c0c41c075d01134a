// Start-up cost without the fixed waits: loading every picture and sound of the catalogue the
// way the game does, against decoding the same files with libpng and libvorbisfile alone, and
// the ratio of the two (goal: at most 1.2, no waste around the decoders).
#include <benchmark/benchmark.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "game/asset_list.h"
#include "game/game.h"
#include "shell/startup.h"

namespace {

using namespace quindle;

const std::string gameDir = QUINDLE_GAME_DIR;


std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole catalogue as the game loads it at start-up, on a fresh platform each time.
void loadEveryAsset(benchmark::State& state) {
    HeadlessOptions options;
    options.assetDir = gameDir;
    options.logDraws = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<HeadlessPlatform>(options);
        auto game = std::make_unique<Game>(*platform);
        state.ResumeTiming();
        loadAssets(*game);
        benchmark::DoNotOptimize(game->assets.front);
        state.PauseTiming();  // the platform goes without being timed
        game.reset();
        platform.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(loadEveryAsset)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t items = std::min(count, (m->bytes->size() - m->at) / size);
    std::memcpy(out, m->bytes->data() + m->at, items * size);
    m->at += items * size;
    return items;
}

// The same files read and decoded by the libraries with nothing around them: pictures to RGBA,
// sounds to 16-bit PCM.
void decodersAlone(benchmark::State& state) {
    for (auto _ : state) {
        for (const PictureFile& picture : pictureFiles) {
            const char* name = picture.name;
            const auto bytes = readBytes(gameDir + "/Graphics/" + name + ".png");
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
            image.format = PNG_FORMAT_RGBA;
            std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
            benchmark::DoNotOptimize(rgba.data());
        }
        for (const SoundFile& sound : soundFiles) {
            const char* name = sound.name;
            const auto bytes = readBytes(gameDir + "/Audio/" + name + ".ogg");
            Memory memory{&bytes};
            OggVorbis_File file;
            ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
            if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) continue;
            std::vector<char> pcm;
            char chunk[8192];
            int section = 0;
            long got;
            while ((got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section)) != 0) {
                if (got > 0) pcm.insert(pcm.end(), chunk, chunk + got);
            }
            ov_clear(&file);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
}
BENCHMARK(decodersAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints as usual and keeps each benchmark's time per run, for the ratio.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto game = reporter.times.find("loadEveryAsset");
    const auto alone = reporter.times.find("decodersAlone");
    if (game != reporter.times.end() && alone != reporter.times.end() && alone->second > 0) {
        std::printf("start-up cost: loading every asset takes %.2f ms, the decoders alone %.2f ms: "
                    "ratio %.3f (goal: at most 1.2)\n",
                    game->second, alone->second, game->second / alone->second);
    }
    benchmark::Shutdown();
}
