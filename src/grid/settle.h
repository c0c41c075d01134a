// Bags falling within their stacks, and closing up along their lanes.
#pragma once
#include "game/game.h"
namespace quindle {
void stepSettle(RoundState& round, int player);
void stepCloseGaps(RoundState& round, int player);
}  // namespace quindle
