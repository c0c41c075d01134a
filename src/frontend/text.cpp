// Bitmap text (to be filled in).
#include "frontend/text.h"

namespace quindle {

void drawText(Game&, const std::string&, int, int) {}

}  // namespace quindle
