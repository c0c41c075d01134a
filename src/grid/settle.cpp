// Settling (to be filled in).
#include "grid/settle.h"

namespace quindle {

void stepSettle(Game&, int) {}
void stepCloseGaps(Game&, int) {}

}  // namespace quindle
