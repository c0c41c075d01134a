// Network rounds for tests: bot rounds recorded tick by tick, and states built by hand that end
// a round in the ways bots rarely reach.
#pragma once

#include <cstdint>
#include <vector>

#include "game/bag_grid.h"
#include "online/bot.h"
#include "online/net_round.h"

namespace quindle::test {

using online::NetSnapshot;

// A straight run: the inputs of every tick and the checksum after it.
struct RecordedRound {
    NetSnapshot start;
    std::vector<TickInputs> inputs;
    std::vector<uint32_t> checksums;
    int32_t outcome = RoundRunning;
};

// Two bots play from the start until the round has its outcome (or maxTicks).
inline RecordedRound botRound(uint32_t seed, int maxTicks = 20000) {
    RecordedRound r;
    r.start = online::startNetRound(seed, static_cast<int32_t>(seed & 1));
    online::Bot one(seed * 7 + 1, 1), two(seed * 13 + 5, 2);
    NetSnapshot s = r.start;
    while (s.round.outcome == RoundRunning && s.tick < maxTicks) {
        const TickInputs in{one.decide(s), two.decide(s)};
        online::tickNetRound(s, in);
        r.inputs.push_back(in);
        r.checksums.push_back(online::checksum(s));
    }
    r.outcome = s.round.outcome;
    return r;
}

// A full hold with no line in it: the kind of cell (row, column, layer) is
// (row + 2 column + 3 layer) mod 6, which differs along every row, lane, stack and diagonal.
inline void fillWithoutLines(BagGrid& grid) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            for (int z = 0; z < layers; ++z) grid[cellOf(r, c, z)] = (r + 2 * c + 3 * z) % 6;
}

// Both holds full and settling: four ticks on, both handlers are ready over full holds.
inline NetSnapshot bothHoldsFilling(uint32_t seed) {
    NetSnapshot s = online::startNetRound(seed, 0);
    for (int n = 0; n < 2; ++n) {
        fillWithoutLines(s.round.grids[static_cast<size_t>(n)]);
        s.round.players[static_cast<size_t>(n)].phase = Settle;
    }
    return s;
}

// Both planes one cell short of the mark, both holds flashing a row of four: the clearing of
// the same tick carries both past it.
inline NetSnapshot bothPlanesArriving(uint32_t seed) {
    NetSnapshot s = online::startNetRound(seed, 1);
    for (size_t n = 0; n < 2; ++n) {
        BagGrid& grid = s.round.grids[n];
        MatchMask& mask = s.round.masks[n];
        mask.fill(0);
        for (int c = 0; c < columns; ++c) {
            grid[cellOf(0, c, 0)] = 2;
            mask[cellOf(0, c, 0)] = -1;
        }
        PlayerState& ps = s.round.players[n];
        ps.phase = MatchFlash;
        ps.flashTicks = 2;
        ps.planeProgress = 294;  // four cells: 306
    }
    return s;
}

}  // namespace quindle::test
