// The handler's energy, and the supply of bags by level.
#pragma once
#include "game/game.h"
namespace quindle {
void stepEnergy(Game& game, int player);
// Draws the next bagKind (two random draws, always both) and refills the energy.
void nextBag(Game& game, int player);
}  // namespace quindle
