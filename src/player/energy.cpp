// Energy and bag supply (to be filled in).
#include "player/energy.h"

namespace quindle {

void stepEnergy(Game&, int) {}
void nextBag(Game&, int) {}

}  // namespace quindle
