// One player's share of a round tick, after the input has been read and thinned:
// stepHandler, stepEnergy, stepFlight, stepSettle, stepClear, stepCheck, stepCloseGaps.
#pragma once
#include <vector>

#include "game/game.h"
#include "game/rolls.h"
namespace quindle {
// The cues it asks for go to `cues`; the record counts to `records` when the round keeps them
// (nullptr: none).
void stepPlayerTurn(RoundState& round, int player, Rolls& rolls, std::vector<CueEvent>& cues,
                    std::vector<RecordCount>* records);
}  // namespace quindle
