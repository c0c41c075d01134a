// The baggage handler: moving the aim over the 20 lanes and throwing the held bag.
#pragma once
#include "game/game.h"
namespace quindle {
// True when the bag in hand was thrown on this tick: the turn plays the throw cue.
bool stepHandler(RoundState& round, int player);
// The held direction that takes the aim one step from `position` towards `lane` (a diagonal
// when both the column and the layer differ); None when the aim is there.
InputAction stepTowards(int32_t position, int lane);
}  // namespace quindle
