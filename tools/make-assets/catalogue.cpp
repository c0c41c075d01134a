// The game's table of pictures and sounds, each with the function that makes it.
#include "catalogue.h"

#include <array>

#include "bag_art.h"
#include "field_art.h"
#include "icon_art.h"
#include "lettering.h"
#include "game/asset_list.h"
#include "sounds.h"

namespace quindle::assets {

namespace {

using MakePicture = Canvas (*)();
using MakeSound = Sound (*)();

// The makers in the order of the game's table of pictures, and of sounds.
constexpr std::array<MakePicture, pictureFiles.size()> pictureMakers{
    drawStudioLogo,    drawPlayField,   drawBackgroundTile, drawSmallTitle,
    drawTitle,         drawPanelLabels, drawEnergyColumns,  drawPlanes,
    drawBags,          drawRecords,     drawBanners,        drawWeights,
    drawLargeFont,     drawSmallFont,   drawCopySign,       drawFrontStrips,
};
// Matched to soundFiles by position alone: the maker at index i fills row i. One maker too many
// fails to compile, but one too few leaves a null pointer in the last slot, and two swapped makers
// compile unnoticed because they share a type.
constexpr std::array<MakeSound, soundFiles.size()> soundMakers{
    makeMusic, makeCombo, makeLand, makeThrow, makePlane, makeEnd, makeMenuTick, makeForward,
    makeBack,
};

Rgb rgb(MaskColour m) {
    // Each cast keeps only the low eight bits, so channels must lie in 0 to 255; 256 would turn
    // into 0.
    return {static_cast<uint8_t>(m.r), static_cast<uint8_t>(m.g), static_cast<uint8_t>(m.b)};
}

}  // namespace

// The list is built on the first call, and every later call returns a reference to that same
// vector.
const std::vector<PictureJob>& pictureJobs() {
    static const std::vector<PictureJob> jobs = [] {
        std::vector<PictureJob> out;
        for (size_t i = 0; i < pictureFiles.size(); ++i) {
            const PictureFile& f = pictureFiles[i];
            // Values go in by the field order of PictureJob; width, height and count are
            // neighbouring ints, so a swap would still compile.
            out.push_back({f.name, f.cellWidth, f.cellHeight, f.cells, rgb(f.mask),
                           pictureMakers[i]});
        }
        return out;
    }();
    return jobs;
}

const std::vector<SoundJob>& soundJobs() {
    static const std::vector<SoundJob> jobs = [] {
        std::vector<SoundJob> out;
        for (size_t i = 0; i < soundFiles.size(); ++i) {
            // Only the function pointer is stored here; no sound is made until a caller invokes
            // make.
            out.push_back({soundFiles[i].name, soundMakers[i]});
        }
        return out;
    }();
    return jobs;
}

}  // namespace quindle::assets
