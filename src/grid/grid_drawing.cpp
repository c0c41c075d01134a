// Grid drawing (to be filled in).
#include "grid/grid_drawing.h"

namespace quindle {

void drawGrid(Game&, int) {}
void drawHeldBag(Game&, int) {}
void stepAnimCounter(Game&) {}

}  // namespace quindle
