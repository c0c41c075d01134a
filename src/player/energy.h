// The handler's energy, and the supply of bags by level.
#pragma once
#include "game/game.h"
#include "game/rolls.h"
namespace quindle {
void stepEnergy(RoundState& round, int player);
// Rolls the next bagKind (two rolls, always both) and refills the energy.
void nextBag(RoundState& round, int player, Rolls& rolls);
}  // namespace quindle
