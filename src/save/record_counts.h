// The record counters as a round on this computer counts them.
#pragma once
#include <vector>

#include "game/game.h"

namespace quindle {
// Makes the changes a tick asked, in order. Counters only ever grow by one and are then held
// at their cap; a counter loaded from the save file may sit anywhere in the 32-bit range.
void countRecords(RecordCounters& counters, const std::vector<RecordCount>& counts);
}  // namespace quindle
