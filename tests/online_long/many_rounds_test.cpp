// Network rounds by the hundred: the sync test over many bot rounds, and two sessions over
// every link of the table with every input delay.
#include <gtest/gtest.h>

#include <array>

#include "../online/net_fixture.h"
#include "support/net_duel.h"

namespace quindle::test {
namespace {

// Replays recorded bot rounds from saved snapshots, then plays pairs of sessions against each
// other. The first test compares a rerun's checksum with the recorded one; the second leaves the
// play to playDuel and checks that both sides finish, agree and reach the same outcome.
TEST(ManyRounds, EveryTickRunAgainFromOneToEightTicksBackGivesTheSameChecksums) {
    for (uint32_t seed = 1000; seed < 1040; ++seed) {
        const RecordedRound r = botRound(seed);
        ASSERT_NE(r.outcome, RoundRunning) << seed;
        std::array<NetSnapshot, 9> before;
        NetSnapshot s = r.start;
        for (size_t t = 0; t < r.inputs.size(); ++t) {
            before[t % 9] = s;
            online::tickNetRound(s, r.inputs[t]);
            // The distance cycles with the tick, so a tick costs one rerun, not eight. At t = 10
            // it is 3: ticks 8 to 10 run again from before[8].
            const size_t back = 1 + t % 8;
            if (back > t + 1) continue;
            NetSnapshot again = before[(t + 1 - back) % 9];
            for (size_t u = t + 1 - back; u <= t; ++u) online::tickNetRound(again, r.inputs[u]);
            ASSERT_EQ(online::checksum(again), r.checksums[t]) << "seed " << seed << " tick " << t;
        }
    }
}

TEST(ManyRounds, TwoSessionsAgreeOverEveryLinkWithEveryDelay) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (const LinkConditions& link : linkTable()) {
            // Forty seeds give each delay from 0 to 3 ten times per link.
            const int delay = static_cast<int>(seed % 4);
            const DuelResult r = playDuel({seed * 7919, delay, link, 12000});
            ASSERT_TRUE(r.finished) << link.name << " seed " << seed;
            ASSERT_FALSE(r.desync)
                << link.name << " seed " << seed << " tick " << r.firstDifference;
            ASSERT_EQ(r.outcomeA, r.outcomeB);
        }
    }
}

}  // namespace
}  // namespace quindle::test
