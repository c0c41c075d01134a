// Seeds for the loader fuzz targets beyond our own art: small pictures in every colour type and
// bit depth, interlaced or not, with colour-space and transparency chunks, and short sounds at
// several rates with one, two and six channels.
//   make_seeds <png corpus folder> <ogg corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "support/foreign_files.h"
#include "support/test_files.h"

using namespace quindle::test;

int main(int argc, char** argv) {
    // Both folders are required, and nothing here creates them. A wrong argument count ends with
    // code 2 before anything is written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <png folder> <ogg folder>\n");
        return 2;
    }
    const std::string pngDir = argv[1], oggDir = argv[2];
    struct Kind {
        int colourType;
        std::vector<int> depths;
    };
    // Each colour type is paired with the bit depths PNG allows for it. That makes 15 pairs, and
    // with the interlace loop 30 pictures.
    const Kind kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    int made = 0;
    for (const Kind& kind : kinds) {
        for (int depth : kind.depths) {
            for (int interlaced = 0; interlaced < 2; ++interlaced) {
                PngRecipe recipe;
                // At one bit a pixel, a row of 9 ends inside its second byte, so row padding gets
                // covered too.
                recipe.width = 9, recipe.height = 7;
                recipe.colourType = kind.colourType, recipe.bitDepth = depth;
                recipe.interlaced = interlaced != 0;
                const int channels = pngChannels(kind.colourType);
                // The largest sample the depth can hold, such as 15 for 4 bits. In palette
                // pictures it is also the last index, so no sample points past the palette.
                const unsigned top = (1u << depth) - 1;
                // The unsigned product wraps, which scatters the values the same way on each run.
                // At depth 4 the first two samples are 0 and 3.
                for (int i = 0; i < recipe.width * recipe.height * channels; ++i)
                    recipe.samples.push_back(static_cast<uint16_t>((i * 2654435761u >> 7) & top));
                if (kind.colourType == 3) {
                    for (unsigned e = 0; e <= top; ++e)
                        recipe.palette.insert(recipe.palette.end(),
                                            {uint8_t(e * 37), uint8_t(e * 91), uint8_t(e * 13)});
                    if (interlaced) recipe.paletteAlpha = {0, 128};
                } else if ((kind.colourType & 4) == 0 && interlaced) {
                    // Types 0 and 2 get here. Types 4 and 6 have bit 4 set, carry their own alpha,
                    // and may not have a transparent colour in PNG.
                    recipe.transparentColour = true;
                    recipe.transparent[0] = recipe.samples[0];
                }
                recipe.gamma = interlaced ? 0.25 : 1.0;
                recipe.chromaticities = depth == 8;
                recipe.iccProfile = depth == 16;
                const auto bytes = writePng(recipe);
                if (bytes.empty()) continue;
                // The PNG target takes four bytes off the front before the file. These give it a
                // black mask, cells of 4 by 4 and 5 cells.
                std::vector<uint8_t> seed = {0x01, 0x03, 0x03, 0x04};  // mask and cell choice
                seed.insert(seed.end(), bytes.begin(), bytes.end());
                const std::string name = pngDir + "/foreign-" + std::to_string(kind.colourType) +
                                         "-" + std::to_string(depth) + (interlaced ? "-i" : "");
                made += writeBytes(name, seed);
            }
        }
    }
    const int rates[] = {8000, 22050, 44100, 48000};
    const int channelCounts[] = {1, 2, 6};
    for (int rate : rates) {
        for (int count : channelCounts) {
            std::vector<std::vector<float>> channels;
            // Each channel has its own pitch, 440, 880 and so on, and lasts a twentieth of a
            // second: 400 samples at 8000.
            for (int c = 0; c < count; ++c)
                channels.push_back(tone(440.0 * (c + 1), rate, static_cast<size_t>(rate / 20)));
            const auto bytes = writeOgg(channels, rate, 0.1f);
            if (bytes.empty()) continue;
            // No bytes go in front here, because the Ogg target hands its whole input to the
            // decoder.
            made += writeBytes(
                oggDir + "/foreign-" + std::to_string(rate) + "-" + std::to_string(count), bytes);
        }
    }
    // The exit code is 0 whatever the count, so a picture or sound that was skipped shows only in
    // this number.
    std::printf("%d seeds written\n", made);
    return 0;
}
