// Play screen (to be filled in).
#include "frontend/play_screen.h"

namespace quindle {

void drawPlayScreen(Game&) {}
void drawResultScreen(Game&, int, int, const std::string&, int) {}

}  // namespace quindle
