// The match check (lines and special bags) and the clearing that follows it.
#pragma once
#include <vector>

#include "game/game.h"
namespace quindle {
// The counts of lines and special bags found go to `records` when the round keeps them
// (nullptr: none kept).
void stepCheck(RoundState& round, int player, std::vector<RecordCount>* records);
// True on the first tick of a flash, when the turn plays the combo cue.
bool stepClear(RoundState& round, int player);
}  // namespace quindle
