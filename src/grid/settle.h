// Bags falling within their stacks, and closing up along their lanes.
#pragma once
#include "game/game.h"
namespace quindle {
void stepSettle(Game& game, int player);
void stepCloseGaps(Game& game, int player);
}  // namespace quindle
