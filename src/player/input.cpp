// Reading a player's controls (to be filled in).
#include "player/input.h"

namespace quindle {

void readPlayerInput(Game&, int) {}

}  // namespace quindle
