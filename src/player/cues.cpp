// Sound cues (to be filled in).
#include "player/cues.h"

namespace quindle {

void playCue(Game&, int, int) {}

}  // namespace quindle
