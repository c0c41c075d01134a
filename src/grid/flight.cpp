// Flight (to be filled in).
#include "grid/flight.h"

namespace quindle {

void stepFlight(Game&, int) {}

}  // namespace quindle
