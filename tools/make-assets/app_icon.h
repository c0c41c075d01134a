// The program's icon for desktop menus: a travel bag, drawn afresh at each size.
#pragma once

#include "raster.h"

namespace quindle::assets {

// The sizes a desktop asks for, in pixels.
constexpr int appIconSizes[] = {16, 32, 48, 64, 128, 256};

// A square icon of size pixels; transparent around the bag.
Canvas drawAppIcon(int size);

}  // namespace quindle::assets
