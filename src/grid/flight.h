// A thrown bag's flight along its lane, and its landing shadow.
#pragma once
#include "shell/game.h"
namespace quindle {
void stepFlight(Game& game, int player);
}  // namespace quindle
