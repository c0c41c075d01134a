// One player's share of a round tick, in the order that fixes how long each stage lasts; the
// hold's steps report what the player hears and the turn plays it.
#include "shell/turn.h"

#include "grid/flight.h"
#include "grid/match_check.h"
#include "grid/settle.h"
#include "player/cues.h"
#include "player/energy.h"
#include "player/handler.h"

namespace quindle {

void stepPlayerTurn(Game& game, int player) {
    // Each step tests the phase as it starts, so a step can hand over to a later one within
    // the tick but never to an earlier one.
    stepHandler(game, player);
    stepEnergy(game, player);
    if (stepFlight(game, player)) {
        playCue(game, player, CueLand);
        nextBag(game, player);
    }
    stepSettle(game, player);
    if (stepClear(game, player)) playCue(game, player, CueCombo);
    stepCheck(game, player);
    stepCloseGaps(game, player);
}

}  // namespace quindle
