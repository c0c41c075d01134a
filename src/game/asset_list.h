// The asset catalogue as one table: every picture and sound the game loads, with the cell
// size, count and mask colour it is loaded with, in loading order. Start-up loads from it, the
// asset generator makes each file to it, and the asset tests check the files against it.
#pragma once
#include <array>
#include "game/game.h"
namespace quindle {

struct MaskColour {
    int r, g, b;
};
constexpr MaskColour maskGreen{0, 255, 0};
constexpr MaskColour maskPurple{96, 0, 184};
constexpr MaskColour maskBlack{0, 0, 0};

struct PictureFile {
    const char* name;                  // stem under Graphics/, loaded as a .png
    int cellWidth, cellHeight, cells;  // 0 x 0: a whole picture, one frame
    MaskColour mask;
    ImageRef AssetCatalogue::*ref;
};

struct SoundFile {
    const char* name;  // stem under Audio/, loaded as an .ogg
    int looping;
    SoundRef AssetCatalogue::*ref;
};

constexpr std::array<PictureFile, 16> pictureFiles{{
    {"velmaro", 0, 0, 1, maskGreen, &AssetCatalogue::logo},
    {"game", 0, 0, 1, maskGreen, &AssetCatalogue::game},
    {"tilebag", 0, 0, 1, maskGreen, &AssetCatalogue::tilebag},
    {"titlesmall", 0, 0, 1, maskGreen, &AssetCatalogue::titlesmall},
    {"title", 0, 0, 1, maskGreen, &AssetCatalogue::title},
    {"hudtext", 49, 9, 8, maskGreen, &AssetCatalogue::hudtext},
    {"energy", 1, 10, 2, maskGreen, &AssetCatalogue::energy},
    {"planes", 17, 26, 2, maskGreen, &AssetCatalogue::planes},
    {"bags", 90, 42, 12, maskPurple, &AssetCatalogue::bags},
    {"records", 0, 0, 1, maskPurple, &AssetCatalogue::records},
    {"winlose", 194, 12, 8, maskBlack, &AssetCatalogue::winlose},
    {"weights", 84, 12, 7, maskBlack, &AssetCatalogue::weights},
    {"menufont", 16, 14, 37, maskBlack, &AssetCatalogue::menufont},
    {"menufontsmall", 14, 10, 37, maskBlack, &AssetCatalogue::menufontsmall},
    {"copysign", 0, 0, 1, maskBlack, &AssetCatalogue::copysign},
    {"front", 273, 2, 2, maskBlack, &AssetCatalogue::front},
}};
// The sounds are loaded between the first twelve pictures and the last four.
constexpr size_t picturesBeforeSounds = 12;

constexpr std::array<SoundFile, 9> soundFiles{{
    {"bgm", 1, &AssetCatalogue::bgm},
    {"combo", 0, &AssetCatalogue::combo},
    {"land", 0, &AssetCatalogue::land},
    {"throw", 0, &AssetCatalogue::throwSound},
    {"plane", 0, &AssetCatalogue::plane},
    {"end", 0, &AssetCatalogue::end},
    {"menu", 0, &AssetCatalogue::menu},
    {"forward", 0, &AssetCatalogue::forward},
    {"back", 0, &AssetCatalogue::back},
}};

}  // namespace quindle
