// The sync test: after every tick of a network round, the snapshot of 1 to 8 ticks back is
// loaded, run forward with wrong guesses, loaded again and run with the real inputs; every
// checksum must equal the straight run's. Over bot rounds that reach each battle outcome and
// over built states for the two a bot hardly reaches.
#include <gtest/gtest.h>

#include <array>

#include "net_fixture.h"

namespace quindle::test {
namespace {

constexpr int window = 8;

// A wrong guess of a tick's inputs: the other player's real input shifted, never the same.
TickInputs wrongGuess(const TickInputs& real) {
    TickInputs g = real;
    for (auto& in : g) {
        in.action = static_cast<InputAction>((static_cast<int>(in.action) + 3) % 10);
        in.escape = false;
    }
    return g;
}

// The recorded round run again with rollbacks, with another round's ticks run in
// between.
void expectSameWithRollbacks(const RecordedRound& r) {
    NetSnapshot stranger = online::startNetRound(9999, 1);
    std::array<NetSnapshot, window + 1> before;  // state before tick t at [t % 9]
    NetSnapshot s = r.start;
    const int ticks = static_cast<int>(r.inputs.size());
    for (int t = 0; t < ticks; ++t) {
        before[static_cast<size_t>(t % (window + 1))] = s;
        online::tickNetRound(s, r.inputs[static_cast<size_t>(t)]);
        ASSERT_EQ(online::checksum(s), r.checksums[static_cast<size_t>(t)]) << "tick " << t;
        for (int back = 1; back <= window && back <= t + 1; ++back) {
            const int from = t + 1 - back;
            NetSnapshot again = before[static_cast<size_t>(from % (window + 1))];
            for (int u = from; u <= t; ++u)
                online::tickNetRound(again, wrongGuess(r.inputs[static_cast<size_t>(u)]));
            online::tickNetRound(stranger, {});
            again = before[static_cast<size_t>(from % (window + 1))];
            for (int u = from; u <= t; ++u) {
                online::tickNetRound(again, r.inputs[static_cast<size_t>(u)]);
                ASSERT_EQ(online::checksum(again), r.checksums[static_cast<size_t>(u)])
                    << "tick " << u << " run again from tick " << from << " after tick " << t;
            }
        }
    }
}

// Rounds of two bots, one for each outcome bots reach; the seed is where it was first seen,
// and the outcome is checked so that a change of the bot shows here, not as lost cover.
struct BotCase {
    uint32_t seed;
    int32_t outcome;
};

class SyncTestBotRound : public ::testing::TestWithParam<BotCase> {};

TEST_P(SyncTestBotRound, EveryRollbackGivesTheStraightRunsChecksums) {
    const RecordedRound r = botRound(GetParam().seed);
    ASSERT_EQ(r.outcome, GetParam().outcome) << "seed " << GetParam().seed;
    expectSameWithRollbacks(r);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SyncTestBotRound,
                         ::testing::Values(BotCase{176, Player1PlaneArrived},
                                           BotCase{102, Player2PlaneArrived},
                                           BotCase{2, Player1GridFull}, BotCase{1, Player2GridFull},
                                           BotCase{213, Player1OutOfEnergy},
                                           BotCase{58, Player2OutOfEnergy}));

// A built state run by bots to its outcome, recorded as a straight run.
RecordedRound fromState(const NetSnapshot& start, uint32_t seed) {
    RecordedRound r;
    r.start = start;
    online::Bot one(seed, 1), two(seed + 1, 2);
    NetSnapshot s = start;
    while (s.round.outcome == RoundRunning && s.tick < 200) {
        const TickInputs in{one.decide(s), two.decide(s)};
        online::tickNetRound(s, in);
        r.inputs.push_back(in);
        r.checksums.push_back(online::checksum(s));
    }
    r.outcome = s.round.outcome;
    return r;
}

TEST(SyncTest, BothPlanesArrivingInOneTick) {
    const RecordedRound r = fromState(bothPlanesArriving(5), 5);
    ASSERT_EQ(r.outcome, BothPlanesArrived);
    EXPECT_EQ(r.inputs.size(), 5u);  // flash ticks 3..6, the clearing on the fifth
    expectSameWithRollbacks(r);
}

TEST(SyncTest, BothHoldsFullInOneTick) {
    const RecordedRound r = fromState(bothHoldsFilling(6), 6);
    ASSERT_EQ(r.outcome, BothGridsFull);
    EXPECT_EQ(r.inputs.size(), 4u);  // four settling ticks, the check on the fourth
    expectSameWithRollbacks(r);
}

}  // namespace
}  // namespace quindle::test
