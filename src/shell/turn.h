// One player's share of a round tick, after the input has been read and thinned:
// stepHandler, stepEnergy, stepFlight, stepSettle, stepClear, stepCheck, stepCloseGaps.
#pragma once
#include "game/game.h"
namespace quindle {
void stepPlayerTurn(Game& game, int player);
}  // namespace quindle
