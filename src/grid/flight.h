// A thrown bag's flight along its lane, and its landing shadow.
#pragma once
#include "game/game.h"
namespace quindle {
// True when the bag has landed on this tick: the player is then settling, and the turn plays
// the landing cue and hands over the next bag.
bool stepFlight(RoundState& round, int player);
}  // namespace quindle
