// The table of pictures and sounds, in the order the game loads them.
#include "catalogue.h"

#include "bag_art.h"
#include "field_art.h"
#include "icon_art.h"
#include "lettering.h"
#include "sounds.h"

namespace quindle::assets {

const std::vector<PictureJob>& pictureJobs() {
    static const std::vector<PictureJob> jobs = {
        {"velmaro", 0, 0, 1, maskGreen, drawStudioLogo},
        {"game", 0, 0, 1, maskGreen, drawPlayField},
        {"tilebag", 0, 0, 1, maskGreen, drawBackgroundTile},
        {"titlesmall", 0, 0, 1, maskGreen, drawSmallTitle},
        {"title", 0, 0, 1, maskGreen, drawTitle},
        {"hudtext", 49, 9, 8, maskGreen, drawPanelLabels},
        {"energy", 1, 10, 2, maskGreen, drawEnergyColumns},
        {"planes", 17, 26, 2, maskGreen, drawPlanes},
        {"bags", 90, 42, 12, maskPurple, drawBags},
        {"records", 0, 0, 1, maskPurple, drawRecords},
        {"winlose", 194, 12, 8, maskBlack, drawBanners},
        {"weights", 84, 12, 7, maskBlack, drawWeights},
        {"menufont", 16, 14, 37, maskBlack, drawLargeFont},
        {"menufontsmall", 14, 10, 37, maskBlack, drawSmallFont},
        {"copysign", 0, 0, 1, maskBlack, drawCopySign},
        {"front", 273, 2, 2, maskBlack, drawFrontStrips},
    };
    return jobs;
}

const std::vector<SoundJob>& soundJobs() {
    static const std::vector<SoundJob> jobs = {
        {"bgm", makeMusic},     {"combo", makeCombo},     {"land", makeLand},
        {"throw", makeThrow},   {"plane", makePlane},     {"end", makeEnd},
        {"menu", makeMenuTick}, {"forward", makeForward}, {"back", makeBack},
    };
    return jobs;
}

}  // namespace quindle::assets
