// The computer's look-ahead: copies of the round as one side sees it, stepped by the round's own
// tick, and what a throw along each lane leads to.
#pragma once

#include <cstdint>

#include "game/game.h"
#include "online/net_round.h"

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

View viewOf(const Game& game, int player);
View viewOf(const online::NetSnapshot& snapshot, int player);

// One tick of the round on a copy: the one place the look-ahead steps the round's rules.
void simulate(online::NetRound& round, online::NetSnapshot& copy,
              const online::TickInputs& actions);

// A copy of the round as `view` shows it to `player` (1 or 2). Its random streams are seeded
// from `seed`, the computer's own, so the bags drawn in the copy say nothing of the round's.
online::NetSnapshot copyOf(const View& view, int player, uint32_t seed);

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
ThrowResult throwAlong(online::NetRound& round, const online::NetSnapshot& copy, int player,
                       int lane, online::NetSnapshot* after = nullptr);

}  // namespace quindle::computer
