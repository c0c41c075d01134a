// One player's share of a round tick, in the order that fixes how long each stage lasts.
#include "grid/turn.h"

#include "grid/flight.h"
#include "grid/match_check.h"
#include "grid/settle.h"
#include "player/energy.h"
#include "player/handler.h"

namespace quindle {

void stepPlayerTurn(Game& game, int player) {
    // Each step tests the phase as it starts, so a step can hand over to a later one within
    // the tick but never to an earlier one.
    stepHandler(game, player);
    stepEnergy(game, player);
    stepFlight(game, player);
    stepSettle(game, player);
    stepClear(game, player);
    stepCheck(game, player);
    stepCloseGaps(game, player);
}

}  // namespace quindle
