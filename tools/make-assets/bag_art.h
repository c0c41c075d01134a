// The baggage: the bags strip with its six ordinary kinds, the special bag, the blink and
// flash frames and the two players' shadows.
#pragma once

#include "raster.h"

namespace quindle::assets {

constexpr int bagCellWidth = 90;
constexpr int bagCellHeight = 42;
constexpr int bagFrameCount = 12;
constexpr int specialBag = 6;
constexpr int blinkFrame = 7;
constexpr int flashFrame = 8;
constexpr int shadowFrameP2 = 10;
constexpr int shadowFrameP1 = 11;

// One 90 x 42 frame of the bags strip.
Canvas drawBagFrame(int frame);
Canvas drawBags();
// A bag kind 0..6 seen in the same view, scale times the size of a cell.
Canvas drawBagIcon(int kind, double scale);

}  // namespace quindle::assets
