// The baggage handler: moving the aim over the 20 lanes and throwing the held bag.
#pragma once
#include "game/game.h"
namespace quindle {
// True when the bag in hand was thrown on this tick: the turn plays the throw cue.
bool stepHandler(RoundState& round, int player);
}  // namespace quindle
