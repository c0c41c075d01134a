// The computer's look-ahead: copies of the round as one side sees it, stepped by the round's own
// tick, and what a throw along each lane leads to.
#pragma once

#include <array>
#include <cstdint>

#include "game/game.h"
#include "platform/pcg_random.h"
#include "round/round_tick.h"

namespace quindle::computer {

// What a player sees of the round from one side: its own hold, its handler (the bag in hand,
// energy, position, phase), and the other player's hold and plane. No random stream, and
// nothing drawn from one ahead of time, is in it.
struct View {
    BagGrid grid{};
    PlayerState self{};
    BagGrid otherGrid{};
    int32_t otherPlane = 0;
    int32_t tickParity = 0;
};

View viewOf(const RoundState& round, int player);

// A copy of the round to look ahead on, with random streams of its own (each player's and the
// backdrop's).
struct RoundCopy {
    RoundState round;
    std::array<Pcg32, 3> streams;
};

// One tick of the round on a copy, by the round's own tick under a network round's rules (a
// copy shows no frames, and stays as it is once it has its outcome): the one place the
// look-ahead steps the round's rules.
void simulate(RoundCopy& copy, const TickInputs& actions);

// A copy of the round as `view` shows it to `player` (1 or 2). Its random streams are seeded
// from `seed`, the computer's own, so the bags drawn in the copy say nothing of the round's.
RoundCopy copyOf(const View& view, int player, uint32_t seed);

// What throwing the bag in hand along a lane leads to, once the hold is still again.
struct ThrowResult {
    bool thrown = false;     // false: the lane's entry is blocked
    bool won = false;        // the plane arrives
    bool lost = false;       // the hold fills or the handler tires out
    int32_t firstClear = 0;  // cells cleared by the first clearing the throw sets off
    int32_t cleared = 0;     // cells cleared in all, the whole chain of clears
    BagGrid grid{};          // the hold afterwards
};

// Runs a copy forward: idle until the handler is ready, then aimed at `lane` (the walk there
// is reckoned by the caller) and thrown, then idle until the handler is ready again. The copy as
// it then stands goes to `after` when one is given.
ThrowResult throwAlong(const RoundCopy& copy, int player, int lane, RoundCopy* after = nullptr);

}  // namespace quindle::computer
