// The play field and what sits on it: the hold picture with panels and race track, the
// background tile, the planes, the energy bar columns and the glassy front strips.
#pragma once

#include "raster.h"

namespace quindle::assets {

Canvas drawPlayField();
Canvas drawBackgroundTile();
Canvas drawPlanes();
Canvas drawEnergyColumns();
Canvas drawFrontStrips();

}  // namespace quindle::assets
