// The match check (lines and special bags) and the clearing that follows it.
#pragma once
#include "shell/game.h"
namespace quindle {
void stepCheck(Game& game, int player);
void stepClear(Game& game, int player);
}  // namespace quindle
