// A player for tests and figures: deterministic from its seed, it aims for lines and stacks,
// throws before its energy runs out and now and then stands idle, so its rounds reach the
// battle's outcomes (a plane arriving, a hold filling, energy running out).
#pragma once

#include <cstdint>

#include "online/net_round.h"

namespace quindle::online {

class Bot {
public:
    // player 1 or 2: the side of the round it plays.
    Bot(uint32_t seed, int player);

    // The input for the next tick, from the round as this side sees it now.
    TickInput decide(const NetSnapshot& snapshot);

private:
    int chooseLane(const BagGrid& grid, int32_t kind);

    Pcg32 random_;
    int player_;
    int noise_;       // how far its aim wanders from the best lane
    int idleOdds_;    // one chance in this, at each choice, to stand idle a while
    int target_ = 0;  // lane aimed for, 0 while none is chosen
    int idle_ = 0;    // ticks still to stand idle
};

}  // namespace quindle::online
