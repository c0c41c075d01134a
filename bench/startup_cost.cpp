// Start-up cost without the fixed waits: loading every picture and sound of the catalogue the
// way the game does, against decoding the same files with libpng and libvorbisfile alone, and
// the ratio of the two (goal: at most 1.2, no waste around the decoders).
#include <benchmark/benchmark.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "game/asset_list.h"
#include "game/game.h"
#include "shell/startup.h"

namespace {

using namespace quindle;

const std::string gameDir = QUINDLE_GAME_DIR;


// One read of the whole file into a buffer of its size: the least any loader has to do.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    return bytes;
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

void readPng(png_structp png, png_bytep out, size_t count) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    std::memcpy(out, m->bytes->data() + m->at, count);  // our own files: never short
    m->at += count;
}

// A picture decoded by libpng's reading interface with no more than the transforms that give
// 8-bit RGBA, rows straight into one buffer of the decoded size.
void decodePicture(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba) {
    Memory memory{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &memory, readPng);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    rgba.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, &rgba[y * rowBytes], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// A sound decoded by libvorbisfile to 16-bit PCM, straight into one buffer that doubles when
// full.
void decodeSound(const std::vector<uint8_t>& bytes, std::vector<char>& pcm) {
    Memory memory{&bytes};
    OggVorbis_File file;
    ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return;
    pcm.resize(1 << 16);
    size_t used = 0;
    int section = 0;
    for (;;) {
        if (pcm.size() - used < 8192) pcm.resize(pcm.size() * 2);
        const long got = ov_read(&file, pcm.data() + used, static_cast<int>(pcm.size() - used), 0,
                                 2, 1, &section);
        if (got == 0) break;
        if (got > 0) used += static_cast<size_t>(got);
    }
    pcm.resize(used);
    ov_clear(&file);
}

// The same files read and decoded by the libraries with nothing around them: pictures to RGBA,
// sounds to 16-bit PCM.
void decodersAlone(benchmark::State& state) {
    for (auto _ : state) {
        for (const PictureFile& picture : pictureFiles) {
            std::vector<uint8_t> rgba;
            decodePicture(readBytes(gameDir + "/Graphics/" + picture.name + ".png"), rgba);
            benchmark::DoNotOptimize(rgba.data());
        }
        for (const SoundFile& sound : soundFiles) {
            std::vector<char> pcm;
            decodeSound(readBytes(gameDir + "/Audio/" + sound.name + ".ogg"), pcm);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
}
BENCHMARK(decodersAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints as usual and keeps each benchmark's times per repetition, for the ratio.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;  // the aggregates are ours to make
            const std::string name = run.benchmark_name();
            times[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime());
        }
    }
    std::map<std::string, std::vector<double>> times;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

// The two benchmarks take turns, five times each unless told otherwise, and the ratio is that
// of their medians: a burst of load on a shared machine then spoils one turn, not the figure.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(), [&](const char* a) {
            return std::strncmp(a, flag, std::strlen(flag)) == 0;
        });
    };
    if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaving.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto game = reporter.times.find("loadEveryAsset");
    const auto alone = reporter.times.find("decodersAlone");
    if (game != reporter.times.end() && alone != reporter.times.end()) {
        const double g = median(game->second), a = median(alone->second);
        std::printf(
            "start-up cost: loading every asset takes %.2f ms, the decoders alone %.2f ms "
            "(medians of %zu and %zu turns): ratio %.3f (goal: at most 1.2)\n",
            g, a, game->second.size(), alone->second.size(), g / a);
    }
    benchmark::Shutdown();
}
