// Two sessions over a simulated link, sharing nothing but the encoded bytes, each with its own
// guesses and clock: at the end of every round both sides' confirmed checksums and inputs are
// the same at every tick, and both saw the same outcome.
#include <gtest/gtest.h>

#include "support/net_duel.h"

namespace quindle::test {
namespace {

class TwoSessions : public ::testing::TestWithParam<LinkConditions> {};

TEST_P(TwoSessions, AgreeAtEveryConfirmedTick) {
    const LinkConditions& link = GetParam();
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (int delay : {0, 1, 3}) {
            std::vector<uint32_t> a, b;
            DuelSetup setup{seed * 31, delay, link, 12000};
            const DuelResult r = playDuel(setup, [&](auto& sa, auto& sb) {
                // Checksums as each side confirms them, not only as kept at the end.
                sa.observeConfirmed([&](int32_t t, const online::NetSnapshot& s, const auto&) {
                    if (t >= 0) a.push_back(online::checksum(s));
                });
                sb.observeConfirmed([&](int32_t t, const online::NetSnapshot& s, const auto&) {
                    if (t >= 0) b.push_back(online::checksum(s));
                });
            });
            SCOPED_TRACE(link.name + ", seed " + std::to_string(seed) + ", delay " +
                         std::to_string(delay));
            ASSERT_TRUE(r.finished) << "confirmed " << r.confirmedA << " and " << r.confirmedB;
            EXPECT_NE(r.outcomeA, RoundRunning);
            EXPECT_EQ(r.outcomeA, r.outcomeB);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(a, b);
            EXPECT_FALSE(r.desync) << "first difference at tick " << r.firstDifference;
            EXPECT_EQ(r.statsA.malformedMessages + r.statsB.malformedMessages, 0);
            EXPECT_GT(r.statsA.checksumsCompared, 0);
            // Time sync keeps the sides level, so on a link that loses no long bursts neither
            // reaches the end of its window.
            if (!link.lossBursts) {
                EXPECT_LE(r.largestLead, 2);
                EXPECT_EQ(r.longestStallUs, 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LinkTable, TwoSessions, ::testing::ValuesIn(linkTable()),
                         [](const auto& info) { return "Link" + std::to_string(info.index); });

}  // namespace
}  // namespace quindle::test
