// The handler's energy countdown, and the supply of bags by level.
#include "player/energy.h"

#include "game/bag_grid.h"

namespace quindle {

namespace {

constexpr int widenedRollOdds = 25;  // randomInt(0, 25) == 0: one chance in 26
constexpr int specialLevel = 20;     // single player: from here on every bag is special
constexpr int topKind = 5;           // the largest ordinary kind

// Ticks counted per energy point lost: kind 0 loses one point every 7 ticks, kinds 5 and 6
// every 2 ticks.
int32_t drainDivisor(int32_t kind) { return kind >= topKind ? 1 : 6 - kind; }

// The largest kind drawn at a level (before the occasional widened roll).
int kindRangeTop(int32_t level) {
    if (level >= 2 && level <= 4) return level;
    if (level > 4) return topKind;
    return 1;
}

}  // namespace

void stepEnergy(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    ps.energyTick += 1;
    if (ps.energyTick > drainDivisor(ps.bagKind)) {
        ps.energyTick = 0;
        ps.energy -= 1;  // no lower bound here: the panel clamps what it shows
    }
    if (round.endlessEnergy != 0) ps.energy = fullEnergy;
}

void nextBag(RoundState& round, int player, Rolls& rolls) {
    PlayerState& ps = round.player(player);
    int top = kindRangeTop(ps.level);
    // Both rolls are always made, so the random stream does not depend on the level.
    if (rolls.roll(playerStream(player), 0, widenedRollOdds) == 0) top = SpecialBag;
    ps.bagKind = rolls.roll(playerStream(player), 0, top);
    // Only player 1 plays single-player rounds, and only there do special bags take over.
    if (!round.battle() && ps.level >= specialLevel) ps.bagKind = SpecialBag;
    ps.energy = fullEnergy;
    ps.energyTick = 0;
}

}  // namespace quindle
