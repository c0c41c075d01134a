// Pictures and sounds as other programs write them: PNGs through libpng's writing interface in
// every colour type and bit depth, with colour-space chunks, and Ogg Vorbis through
// libvorbisenc at any rate and channel count. Used by the loader tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle::test {

struct PngRecipe {
    int width = 1, height = 1;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    int bitDepth = 8;
    bool interlaced = false;
    // Samples of each pixel, row after row, at the bit depth (palette: the index).
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;         // R, G, B per entry
    std::vector<uint8_t> paletteAlpha;    // a tRNS chunk for the first entries, when not empty
    bool transparentColour = false;       // a tRNS chunk for grey and RGB pictures:
    uint16_t transparent[3] = {0, 0, 0};  //   this grey (first value) or RGB is transparent
    double gamma = 0;                     // a gAMA chunk when not 0
    bool chromaticities = false;          // a cHRM chunk of unusual primaries
    bool iccProfile = false;              // an iCCP chunk with a minimal RGB or grey profile
    bool srgbIntent = false;              // an sRGB chunk (perceptual intent)
    int compression = 6;                  // zlib level
};

// Channels per pixel of a colour type: 1, 2, 3 or 4.
int pngChannels(int colourType);
// The encoded file, or empty when libpng refused the picture.
std::vector<uint8_t> writePng(const PngRecipe& recipe);

// Encodes one float vector per channel (all the same length, samples in -1..1) at the rate.
// The channels are in Vorbis order. Empty when the encoder refused.
std::vector<uint8_t> writeOgg(const std::vector<std::vector<float>>& channels, int rate,
                              float quality = 0.4f);

// A sine of the frequency at the rate, amplitude given, frames long.
std::vector<float> tone(double hertz, int rate, size_t frames, float amplitude = 0.5f);

}  // namespace quindle::test
