// Two rollback sessions in one process that share nothing but the bytes they send: a
// simulated link between them (seeded delay, jitter, loss and its bursts, duplication,
// reordering), each side with its own clock and a bot at its controls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "online/rollback_session.h"

namespace quindle::test {

struct LinkConditions {
    std::string name;
    int64_t delayUs = 0;      // each way
    int64_t jitterUs = 0;     // each datagram's delay varies by up to this either way
    double loss = 0.0;        // chance a datagram is lost
    bool lossBursts = false;  // losses come in bursts of several datagrams
    double duplicate = 0.0;   // chance a datagram arrives twice
    double reorder = 0.0;     // chance a datagram is held back behind later ones
    double clockRateA = 1.0;  // how fast each side's clock runs against real time
    double clockRateB = 1.0;
};

// The table the tests and the figures use.
const std::array<LinkConditions, 5>& linkTable();
// 75 ms each way and nothing else: a round trip of 150 ms.
LinkConditions roundTrip150();

struct DuelSetup {
    uint32_t seed = 1;  // the round's seed; the bots', link's and clocks' seeds follow from it
    int inputDelay = 1;
    LinkConditions link;
    int32_t maxTicks = 12000;  // a round still running here is stopped
};

struct DuelResult {
    bool finished = false;  // both sides confirmed the round's outcome
    int32_t outcomeA = 0, outcomeB = 0;
    int32_t confirmedA = -1, confirmedB = -1;
    int32_t firstDifference = -1;  // first tick whose confirmed checksums or inputs differ
    bool desync = false;           // a difference, or a side saw one in the checksums sent
    int32_t largestLead = 0;       // ticks one side ran ahead of the other, while both ran
    int64_t longestStallUs = 0;    // real time a side waited at the end of its window
    std::array<int64_t, 9> runAgainPerTick{};  // both sides together
    online::SessionStats statsA, statsB;
    // What a replay of each side needs: the start's parity and the confirmed inputs.
    int32_t parity = 0;
    std::vector<TickInputs> inputsA, inputsB;
};

// Called once both sessions exist, before the first tick: to watch them.
using DuelWatch = std::function<void(online::RollbackSession& a, online::RollbackSession& b)>;

DuelResult playDuel(const DuelSetup& setup, const DuelWatch& watch = {});

}  // namespace quindle::test
