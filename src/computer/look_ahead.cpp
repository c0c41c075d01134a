// Copies of the round from one side's view, stepped by the round's own tick.
#include "computer/look_ahead.h"

#include "game/bag_grid.h"

namespace quindle::computer {

namespace {

constexpr int battleLevel = 99;
constexpr int32_t keepCell = 0, clearCell = -1;  // the match mask's values
// Longer than any throw takes to come to rest, chains of clears included.
constexpr int tickLimit = 200;

size_t side(int player) { return static_cast<size_t>(player - 1); }

bool readyToThrow(const online::NetSnapshot& s, int player) {
    return s.agreed.outcome == RoundRunning && s.agreed.players[side(player)].phase == Ready;
}

// Steps the copy with both sides idle until `player` is ready or the round has its outcome.
void idleUntilReady(online::NetRound& round, online::NetSnapshot& s, int player, int& ticks) {
    while (!readyToThrow(s, player) && s.agreed.outcome == RoundRunning && ticks < tickLimit) {
        simulate(round, s, {});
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

View viewOf(const Game& game, int player) {
    View v;
    const int other = 3 - player;
    v.grid = game.grid(player);
    v.self = game.player(player);
    v.otherGrid = game.grid(other);
    v.otherPlane = game.player(other).planeProgress;
    v.tickParity = game.tickParity;
    return v;
}

View viewOf(const online::NetSnapshot& s, int player) {
    View v;
    const size_t me = side(player), other = side(3 - player);
    v.grid = s.agreed.grids[me];
    v.self = s.agreed.players[me];
    v.otherGrid = s.agreed.grids[other];
    v.otherPlane = s.agreed.players[other].planeProgress;
    v.tickParity = s.agreed.tickParity;
    return v;
}

void simulate(online::NetRound& round, online::NetSnapshot& copy,
              const online::TickInputs& actions) {
    round.tick(copy, actions);
}

online::NetSnapshot copyOf(const View& view, int player, uint32_t seed) {
    online::NetSnapshot s;
    const size_t me = side(player), other = side(3 - player);
    s.agreed.playerStreams[0].seed32(uint64_t{seed} * 2 + 1);
    s.agreed.playerStreams[1].seed32(uint64_t{seed} * 2 + 2);
    s.look.backdropStream.seed32(seed);
    s.agreed.grids[me] = view.grid;
    s.agreed.players[me] = view.self;
    s.agreed.players[me].action = InputAction::None;
    // The cells flashing before a clearing show which go; a clearing just found, not yet
    // flashing, is found again by the copy's own check.
    for (int c = 1; c <= gridCells; ++c) {
        s.agreed.masks[me][c] = view.grid[c] == FlashCell ? clearCell : keepCell;
    }
    PlayerState& self = s.agreed.players[me];
    if (self.phase == MatchFlash && self.flashTicks == 0) self.phase = CheckMatches;
    s.agreed.grids[other] = view.otherGrid;
    // The other side stands idle with a fresh bag: in the few seconds a copy runs it neither
    // throws nor tires.
    PlayerState idle;
    idle.level = battleLevel;
    idle.planeProgress = view.otherPlane;
    s.agreed.players[other] = idle;
    s.agreed.tickParity = view.tickParity;
    s.agreed.fadeState = FadeIn;
    s.agreed.fadeLevel = 0.0f;
    return s;
}

ThrowResult throwAlong(online::NetRound& round, const online::NetSnapshot& copy, int player,
                       int lane, online::NetSnapshot* after) {
    ThrowResult r;
    online::NetSnapshot s = copy;
    int ticks = 0;
    idleUntilReady(round, s, player, ticks);
    PlayerState& ps = s.agreed.players[side(player)];
    if (readyToThrow(s, player)) {
        ps.position = lane;
        const int32_t planeBefore = ps.planeProgress;
        online::TickInputs throwing{};
        throwing[side(player)].action = InputAction::Throw;
        simulate(round, s, throwing);
        ++ticks;
        r.thrown = s.agreed.players[side(player)].phase != Ready;
        if (r.thrown) {
            constexpr int planeStep = 3;
            int32_t lastPlane = planeBefore;
            while (!readyToThrow(s, player) && s.agreed.outcome == RoundRunning &&
                   ticks < tickLimit) {
                simulate(round, s, {});
                ++ticks;
                const int32_t plane = s.agreed.players[side(player)].planeProgress;
                if (plane != lastPlane && r.firstClear == 0) {
                    r.firstClear = (plane - lastPlane) / planeStep;
                }
                lastPlane = plane;
            }
            r.cleared = (s.agreed.players[side(player)].planeProgress - planeBefore) / planeStep;
        }
    }
    r.won = wins(s.agreed.outcome, player);
    r.lost = loses(s.agreed.outcome, player);
    r.grid = s.agreed.grids[side(player)];
    if (after != nullptr) *after = s;
    return r;
}

}  // namespace quindle::computer
