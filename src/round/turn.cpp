// One player's share of a round tick, in the order that fixes how long each stage lasts; the
// steps report what the player hears and the turn asks for it.
#include "round/turn.h"

#include "grid/flight.h"
#include "grid/match_check.h"
#include "grid/settle.h"
#include "player/cues.h"
#include "player/energy.h"
#include "player/handler.h"

namespace quindle {

void stepPlayerTurn(RoundState& round, int player, Rolls& rolls, std::vector<CueEvent>& cues,
                    std::vector<RecordCount>* records) {
    // Each step tests the phase as it starts, so a step can hand over to a later one within
    // the tick but never to an earlier one.
    if (stepHandler(round, player)) cues.push_back({player, CueThrow});
    stepEnergy(round, player);
    if (stepFlight(round, player)) {
        cues.push_back({player, CueLand});
        nextBag(round, player, rolls);
    }
    stepSettle(round, player);
    if (stepClear(round, player)) cues.push_back({player, CueCombo});
    stepCheck(round, player, records);
    stepCloseGaps(round, player);
}

}  // namespace quindle
