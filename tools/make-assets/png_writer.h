// Writes a canvas as an RGB PNG without alpha, its transparent pixels in the mask colour.
#pragma once

#include <string>

#include "raster.h"

namespace quindle::assets {

// Refuses (false, with the reason in error) a picture in which an opaque pixel has exactly the
// mask colour: the game would punch a hole there.
bool writePng(const std::string& path, const Canvas& canvas, Rgb mask, std::string& error);
// An RGBA PNG, transparent where the canvas is (for the desktop icons, which have no mask).
bool writePngWithAlpha(const std::string& path, const Canvas& canvas, std::string& error);

}  // namespace quindle::assets
