// The game's pictures and sounds as the game loads them (file, cell size, count, mask colour,
// looping), and helpers to read them back through the headless platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/asset_list.h"
#include "platform/headless/headless.h"

namespace quindle::test {

struct PictureEntry {
    const char* name;                  // stem under Graphics/
    int cellWidth, cellHeight, cells;  // 0 x 0: a whole picture, one frame
    int maskR, maskG, maskB;
};

// The game's own table, as the tests read it.
inline const std::vector<PictureEntry>& gamePictures() {
    static const std::vector<PictureEntry> pictures = [] {
        std::vector<PictureEntry> out;
        for (const PictureFile& f : pictureFiles) {
            out.push_back(
                {f.name, f.cellWidth, f.cellHeight, f.cells, f.mask.r, f.mask.g, f.mask.b});
        }
        return out;
    }();
    return pictures;
}

struct SoundEntry {
    const char* name;  // stem under Audio/
    int looping;
};

inline const std::vector<SoundEntry>& gameSounds() {
    static const std::vector<SoundEntry> sounds = [] {
        std::vector<SoundEntry> out;
        for (const SoundFile& f : soundFiles) out.push_back({f.name, f.looping});
        return out;
    }();
    return sounds;
}

inline std::string gamePath(const std::string& relative) {
    return std::string(QUINDLE_GAME_DIR) + "/" + relative;
}

// A frame's pixels as drawn by the platform: 0xRRGGBB, or ~0u where the frame let the
// backdrop through.
struct DrawnFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool transparent(int x, int y) const { return rgb[size_t(y) * width + x] == ~0u; }
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// The header of a PNG file: size, bit depth and colour type (2 is RGB without alpha).
struct PngHeader {
    bool valid = false;
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};
PngHeader readPngHeader(const std::string& path);

// Loads a picture with the given mask colour and the entry's cell size, and draws every frame
// onto two different backdrops in masked mode; a pixel is transparent where both backdrops
// show through. Empty, with the reason in error, when the picture does not load.
std::vector<DrawnFrame> drawFrames(const PictureEntry& entry, int maskR, int maskG, int maskB,
                                   std::string& error);
inline std::vector<DrawnFrame> drawFrames(const PictureEntry& entry, std::string& error) {
    return drawFrames(entry, entry.maskR, entry.maskG, entry.maskB, error);
}
// The picture's own pixels, every one opaque: drawn with two mask colours the art never uses
// (a pixel keyed out by one is taken from the other).
std::vector<DrawnFrame> rawFrames(const PictureEntry& entry, std::string& error);

}  // namespace quindle::test
