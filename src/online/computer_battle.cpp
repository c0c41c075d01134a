// Headless battles between the computer's levels and the test players, for figures and tuning.
#include "online/computer_battle.h"

#include "computer/computer_player.h"
#include "game/bag_grid.h"

namespace quindle::online {

namespace {

// Plays whole rounds without a screen. Each side turns the current snapshot into an input, both
// inputs advance the round by one tick, and this repeats until there is an outcome or the tick
// limit is reached. The battle's one seed starts the round and both sides' random streams.
constexpr uint32_t sideSeedMix = 0x9e3779b9u;

int laneColumn(int lane) { return (lane - 1) / layers; }
int laneLayer(int lane) { return (lane - 1) % layers; }

}  // namespace

Side::Side(int32_t who, int player, uint32_t seed) : who_(who), player_(player) {
    // Done for every kind of side, since the random thrower draws its lanes from this seat's
    // stream too.
    computer::seedSeat(seat_, seed);
    if (who == TestBot) bot_.emplace(seed, player);
}

TickInput Side::decide(const online::NetSnapshot& s) {
    if (bot_) return bot_->decide(s);
    if (who_ == RandomThrower) return {throwAtRandom(s), false};
    return {computer::decide(seat_, who_, computer::viewOf(s.round, player_), player_), false};
}

// A lane drawn at random for each bag, walked to at once and thrown along.
InputAction Side::throwAtRandom(const online::NetSnapshot& s) {
    using enum InputAction;
    const PlayerState& ps = s.round.player(player_);
    if (ps.phase != Ready) {
        seat_.target = 0;
        return None;
    }
    // The target holds from tick to tick until the phase leaves Ready, so each bag gets one draw.
    if (seat_.target == 0) seat_.target = seat_.stream.between(1, laneCount);
    const int dc = laneColumn(seat_.target) - laneColumn(ps.position);
    const int dz = laneLayer(seat_.target) - laneLayer(ps.position);
    if (dc == 0 && dz == 0) return Throw;
    // Columns come before layers: from lane 1 to lane 7, with five layers, dc and dz are both 1,
    // so Right is asked for first and Up once the columns agree.
    if (dc != 0) return dc < 0 ? Left : Right;
    return dz < 0 ? Down : Up;
}

// The round sits in the 20 bits below the seed, so seed 1 and round 3 mix from 1048579; rounds
// under 1048576 never overlap the seed's bits.
uint32_t battleSeed(uint32_t seed, int round) {
    // splitmix64 of the series' seed and the round's number
    uint64_t z = (uint64_t{seed} << 20 | static_cast<uint32_t>(round)) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

BattleResult playBattle(int32_t sideOne, int32_t sideTwo, uint32_t seed) {
    online::NetSnapshot s = online::startNetRound(seed, static_cast<int32_t>(seed & 1u));
    Side one(sideOne, 1, seed ^ sideSeedMix), two(sideTwo, 2, seed + sideSeedMix);
    BattleResult r;
    TickEffects effects;
    while (s.round.outcome == RoundRunning && r.ticks < battleTickLimit) {
        effects.clear();
        // Both inputs are chosen before the tick changes the snapshot, so neither side sees the
        // other's.
        online::tickNetRound(s, {one.decide(s), two.decide(s)}, effects);
        r.ticks += 1;
    }
    r.outcome = s.round.outcome;
    return r;
}

int winnerOf(int32_t outcome) {
    switch (outcome) {
        case Player1PlaneArrived:
        case Player2GridFull:
        case Player2OutOfEnergy:
            return 1;
        case Player2PlaneArrived:
        case Player1GridFull:
        case Player1OutOfEnergy:
            return 2;
        default:
            return 0;
    }
}

}  // namespace quindle::online
