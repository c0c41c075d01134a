// Our two pixel typefaces: a 5 x 7 face for small text and labels and a bold 8 x 12 face
// (10 x 12 for M and W) for large digits, names and, enlarged, the titles.
#pragma once

#include <string>

#include "raster.h"

namespace quindle::assets {

enum class Face { Small, Bold };

// The glyph's body as opaque pixels in colour c; characters the face lacks give an empty
// canvas of the face's usual size.
Canvas glyph(Face face, char ch, Rgb c);
int glyphHeight(Face face);

// A line of text, glyph bodies gap pixels apart (a space is as wide as the face's digits).
Canvas textLine(Face face, const std::string& text, int gap, Rgb c);

}  // namespace quindle::assets
