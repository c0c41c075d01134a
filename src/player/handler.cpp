// The handler (to be filled in).
#include "player/handler.h"

namespace quindle {

void stepHandler(Game&, int) {}

}  // namespace quindle
