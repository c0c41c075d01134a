// Menus (to be filled in).
#include "frontend/menus.h"

namespace quindle {

int runMenus(Game&) { return -1; }

}  // namespace quindle
