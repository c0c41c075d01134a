// The match check (lines and special bags) and the clearing that follows it.
#pragma once
#include "game/game.h"
namespace quindle {
void stepCheck(Game& game, int player);
// True on the first tick of a flash, when the turn plays the combo cue.
bool stepClear(Game& game, int player);
}  // namespace quindle
