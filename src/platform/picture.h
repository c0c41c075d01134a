// Pictures as the game draws them: a decoded PNG in memory, cut into frames, with the mask
// colour applied. Shared by the real and the headless platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quindle {

struct MaskColour {
    int r = 0, g = 0, b = 0;
};

struct FrameRect {
    int x, y, width, height;
};

struct Picture {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row after row
    std::vector<FrameRect> frames;
    // Some pixel is neither fully transparent nor opaque: masked drawing then needs its own
    // copy with the alpha made all-or-nothing.
    bool partialAlpha = false;
};

// Decodes PNG bytes. A picture without an alpha channel gets alpha 0 where a pixel is exactly
// the mask colour and 255 elsewhere; a picture with one keeps its own. On failure returns
// nothing and says why in error (without the file name; the caller adds it).
std::optional<Picture> decodePng(const std::vector<uint8_t>& bytes, MaskColour mask,
                                 std::string& error);

// Cuts the picture into cellCount cells of cellWidth x cellHeight starting at cell firstCell,
// counted left to right, then top to bottom. False (and error) when the picture holds fewer
// whole cells than firstCell + cellCount or the request makes no sense.
bool cutStrip(Picture& picture, int cellWidth, int cellHeight, int firstCell, int cellCount,
              std::string& error);

struct StripCut {
    int cellWidth, cellHeight, firstCell, cellCount;
};

// Loads a picture from a file (path as the system sees it; shownName as the game named it):
// one frame when cut is null, else a strip. Errors name the file.
std::optional<Picture> loadPicture(const std::string& path, const std::string& shownName,
                                   MaskColour mask, const StripCut* cut, std::string& error);

}  // namespace quindle
