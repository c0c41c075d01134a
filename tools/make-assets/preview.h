// The preview: a contact sheet of every picture, enlarged with its cell grid, a greyscale copy,
// and mock-ups of the game's screens put together from the pictures at their drawing positions.
#pragma once

#include <string>

namespace quindle::assets {

// Writes contact-sheet.png, contact-sheet-grey.png, screens.png and screens-grey.png into dir.
bool writePreview(const std::string& dir, std::string& error);

}  // namespace quindle::assets
