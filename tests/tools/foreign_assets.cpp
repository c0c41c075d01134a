// Writes the game's title picture and its nine sounds the way other programs might: the title
// as a 16-bit interlaced PNG with gamma, chromaticity and ICC-profile chunks whose samples only
// come back to the stored colours when rounded, the sounds at other rates and channel counts,
// with bytes after the last page or without the end-of-stream flag. For the end-to-end test.
//   foreign_assets <game folder> <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/resampler.h"
#include "platform/sound_data.h"
#include "support/foreign_files.h"
#include "support/test_files.h"
#include "support/ogg_pages.h"

using namespace quindle;

namespace {

bool title(const std::string& from, const std::string& to) {
    std::string error;
    // A mask colour the art never uses: every pixel comes back with its stored colour.
    const auto picture = decodePng(test::readBytes(from), MaskColour{1, 2, 3}, error);
    if (!picture) {
        std::fprintf(stderr, "%s: %s\n", from.c_str(), error.c_str());
        return false;
    }
    test::PngRecipe recipe;
    recipe.width = picture->width, recipe.height = picture->height;
    recipe.colourType = 2, recipe.bitDepth = 16, recipe.interlaced = true;
    recipe.gamma = 0.25, recipe.chromaticities = true, recipe.iccProfile = true;
    for (uint32_t p : picture->argb) {
        for (int shift : {16, 8, 0}) {
            const uint32_t v = p >> shift & 255;
            // 100 below v * 257 rounds back to v, but cut to its high byte it is v - 1.
            recipe.samples.push_back(static_cast<uint16_t>(v == 0 ? 0 : v * 257 - 100));
        }
    }
    const auto bytes = test::writePng(recipe);
    return !bytes.empty() && test::writeBytes(to, bytes);
}

struct SoundForm {
    const char* name;
    int rate, channels;
    const char* ending;  // "tag", "padding", "open" (no end-of-stream flag) or ""
};

bool sound(const std::string& from, const std::string& to, const SoundForm& form) {
    std::string error;
    const auto decoded = decodeOgg(test::readBytes(from), error);
    if (!decoded) {
        std::fprintf(stderr, "%s: %s\n", from.c_str(), error.c_str());
        return false;
    }
    const int64_t frames = decoded->frames();
    std::vector<float> stereo(decoded->pcm.size());
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = decoded->pcm[i] / 32768.0f;
    std::vector<float> atRate(static_cast<size_t>(resampledFrames(frames, mixerRate, form.rate)) *
                              2);
    resample(stereo.data(), frames, 2, mixerRate, atRate.data(), form.rate);
    const size_t n = atRate.size() / 2;
    std::vector<std::vector<float>> channels(static_cast<size_t>(form.channels),
                                             std::vector<float>(n));
    for (size_t i = 0; i < n; ++i) {
        const float l = atRate[2 * i], r = atRate[2 * i + 1];
        if (form.channels == 1) {
            channels[0][i] = 0.5f * (l + r);
        } else if (form.channels == 2) {
            channels[0][i] = l, channels[1][i] = r;
        } else {  // Vorbis order: front left, centre, front right, rear left, rear right, LFE
            channels[0][i] = l, channels[1][i] = 0.5f * (l + r), channels[2][i] = r;
            channels[3][i] = l, channels[4][i] = r, channels[5][i] = 0;
        }
    }
    auto bytes = test::writeOgg(channels, form.rate);
    if (bytes.empty()) return false;
    const std::string ending = form.ending;
    if (ending == "tag") {
        const std::string tag = "TAG" + std::string(125, ' ');
        bytes.insert(bytes.end(), tag.begin(), tag.end());
    } else if (ending == "padding") {
        bytes.insert(bytes.end(), 2048, 0);
    } else if (ending == "open") {
        const auto pages = test::oggPages(bytes);
        if (pages.empty()) return false;
        bytes[pages.back().at + 5] &= static_cast<uint8_t>(~4u);
        test::sealOggPage(bytes, pages.back());
    }
    std::printf("%s: %d Hz, %d channels%s%s\n", form.name, form.rate, form.channels,
                ending.empty() ? "" : ", ", ending.c_str());
    return test::writeBytes(to, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: foreign_assets <game folder> <output folder>\n");
        return 2;
    }
    const std::string game = argv[1], out = argv[2];
    std::filesystem::create_directories(out + "/Graphics");
    std::filesystem::create_directories(out + "/Audio");
    bool ok = title(game + "/Graphics/title.png", out + "/Graphics/title.png");
    if (ok) std::printf("title: 16-bit RGB, interlaced, gamma 0.25, cHRM, iCCP\n");
    const SoundForm forms[] = {
        {"bgm", 48000, 6, "tag"},       {"combo", 8000, 1, ""},        {"land", 22050, 2, "open"},
        {"throw", 48000, 2, "padding"}, {"plane", 32000, 6, ""},       {"end", 96000, 2, ""},
        {"menu", 11025, 1, "tag"},      {"forward", 44100, 6, "open"}, {"back", 16000, 2, ""},
    };
    for (const SoundForm& f : forms)
        ok = sound(game + "/Audio/" + f.name + ".ogg", out + "/Audio/" + f.name + ".ogg", f) && ok;
    return ok ? 0 : 1;
}
