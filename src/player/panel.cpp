// Player panel (to be filled in).
#include "player/panel.h"

namespace quindle {

void drawPlayerPanel(Game&, int) {}

}  // namespace quindle
