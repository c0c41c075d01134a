// The weight icons of the player panels and the records table picture.
#pragma once

#include "raster.h"

namespace quindle::assets {

Canvas drawWeights();
Canvas drawRecords();

}  // namespace quindle::assets
