// The baggage handler: moving the aim over the 20 lanes and throwing the held bag.
#pragma once
#include "game/game.h"
namespace quindle {
void stepHandler(Game& game, int player);
}  // namespace quindle
