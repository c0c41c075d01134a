// Pictures that carry lettering: the two fonts, the © sign, panel labels, result banners,
// the titles and the studio logo.
#pragma once

#include "raster.h"

namespace quindle::assets {

Canvas drawLargeFont();
Canvas drawSmallFont();
Canvas drawCopySign();
Canvas drawPanelLabels();
Canvas drawBanners();
Canvas drawTitle();
Canvas drawSmallTitle();
Canvas drawStudioLogo();

}  // namespace quindle::assets
