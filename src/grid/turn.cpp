// Turn order (to be filled in).
#include "grid/turn.h"

namespace quindle {

void stepPlayerTurn(Game&, int) {}

}  // namespace quindle
