// End of round (to be filled in).
#include "frontend/round_end.h"

namespace quindle {

void runRoundEnd(Game&) {}
void enterHighScore(Game&) {}

}  // namespace quindle
