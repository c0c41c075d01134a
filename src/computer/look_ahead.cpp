// Copies of the round from one side's view, stepped by the round's own tick.
#include "computer/look_ahead.h"

#include "game/bag_grid.h"
#include "game/rolls.h"
#include "round/round_rules.h"

namespace quindle::computer {

namespace {

constexpr int battleLevel = 99;
constexpr int32_t keepCell = 0, clearCell = -1;  // the match mask's values
constexpr int planeStep = 3;                     // a battle's plane moves 3 for every cell cleared
// Longer than any throw takes to come to rest, chains of clears included.
constexpr int tickLimit = 200;

size_t side(int player) { return static_cast<size_t>(player - 1); }

bool readyToThrow(const RoundCopy& s, int player) {
    return s.round.outcome == RoundRunning && s.round.player(player).phase == Ready;
}

// Steps the copy with both sides idle until `player` is ready or the round has its outcome.
void idleUntilReady(RoundCopy& s, int player, int& ticks) {
    while (!readyToThrow(s, player) && s.round.outcome == RoundRunning && ticks < tickLimit) {
        simulate(s, {});
        ++ticks;
    }
}

bool wins(int32_t outcome, int player) {
    return outcome == (player == 1 ? Player1PlaneArrived : Player2PlaneArrived);
}

bool loses(int32_t outcome, int player) {
    if (player == 1) {
        return outcome == Player1GridFull || outcome == Player1OutOfEnergy ||
               outcome == Player2PlaneArrived || outcome == BothGridsFull;
    }
    return outcome == Player2GridFull || outcome == Player2OutOfEnergy ||
           outcome == Player1PlaneArrived || outcome == BothGridsFull;
}

}  // namespace

View viewOf(const RoundState& round, int player) {
    View v;
    const int other = 3 - player;
    v.grid = round.grid(player);
    v.self = round.player(player);
    v.otherGrid = round.grid(other);
    v.otherPlane = round.player(other).planeProgress;
    v.tickParity = round.tickParity;
    return v;
}

void simulate(RoundCopy& copy, const TickInputs& actions) {
    StreamRolls rolls(copy.streams[0], copy.streams[1], copy.streams[2]);
    TickEffects effects;
    stepRound(copy.round, actions, networkRound, rolls, effects);
}

RoundCopy copyOf(const View& view, int player, uint32_t seed) {
    RoundCopy s;
    const size_t me = side(player), other = side(3 - player);
    s.streams[0].seed32(uint64_t{seed} * 2 + 1);
    s.streams[1].seed32(uint64_t{seed} * 2 + 2);
    s.streams[2].seed32(seed);
    RoundState& r = s.round;
    r.gameMode = TwoPlayerBattle;
    r.endlessEnergy = 0;
    r.grids[me] = view.grid;
    r.players[me] = view.self;
    r.players[me].action = InputAction::None;
    // The cells flashing before a clearing show which go; a clearing just found, not yet
    // flashing, is found again by the copy's own check.
    for (int c = 1; c <= gridCells; ++c) {
        r.masks[me][c] = view.grid[c] == FlashCell ? clearCell : keepCell;
    }
    PlayerState& self = r.players[me];
    if (self.phase == MatchFlash && self.flashTicks == 0) self.phase = CheckMatches;
    r.grids[other] = view.otherGrid;
    // The other side stands idle with a fresh bag: in the few seconds a copy runs it neither
    // throws nor tires.
    PlayerState idle;
    idle.level = battleLevel;
    idle.planeProgress = view.otherPlane;
    r.players[other] = idle;
    r.tickParity = view.tickParity;
    r.fadeState = FadeIn;
    r.fadeLevel = 0.0f;
    return s;
}

ThrowResult throwAlong(const RoundCopy& copy, int player, int lane, RoundCopy* after) {
    ThrowResult r;
    RoundCopy s = copy;
    int ticks = 0;
    idleUntilReady(s, player, ticks);
    if (readyToThrow(s, player)) {
        PlayerState& ps = s.round.player(player);
        ps.position = lane;
        const int32_t planeBefore = ps.planeProgress;
        TickInputs throwing{};
        throwing[side(player)].action = InputAction::Throw;
        simulate(s, throwing);
        ++ticks;
        r.thrown = s.round.player(player).phase != Ready;
        if (r.thrown) {
            int32_t lastPlane = planeBefore;
            while (!readyToThrow(s, player) && s.round.outcome == RoundRunning &&
                   ticks < tickLimit) {
                simulate(s, {});
                ++ticks;
                const int32_t plane = s.round.player(player).planeProgress;
                if (plane != lastPlane && r.firstClear == 0) {
                    r.firstClear = (plane - lastPlane) / planeStep;
                }
                lastPlane = plane;
            }
            r.cleared = (s.round.player(player).planeProgress - planeBefore) / planeStep;
        }
    }
    r.won = wins(s.round.outcome, player);
    r.lost = loses(s.round.outcome, player);
    r.grid = s.round.grid(player);
    if (after != nullptr) *after = s;
    return r;
}

}  // namespace quindle::computer
