// Match check (to be filled in).
#include "grid/match_check.h"

namespace quindle {

void stepCheck(Game&, int) {}
void stepClear(Game&, int) {}

}  // namespace quindle
