// The headless platform's virtual clock: delays, tickers and the paced-frame schedule.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace quindle {
namespace {

TEST(VirtualClock, MovesOnlyWhenTheGameWaits) {
    HeadlessPlatform p;
    EXPECT_EQ(p.millisecs(), 0);
    p.presentFrame(Present::Now);
    p.keyHit(vk::Space);
    EXPECT_EQ(p.millisecs(), 0);
    p.delay(250);
    EXPECT_EQ(p.millisecs(), 250);
    p.delay(-40);  // a negative delay does nothing
    p.delay(0);
    EXPECT_EQ(p.millisecs(), 250);
}

TEST(VirtualClock, TickerWaitsForTheNextTickAndCountsTheMissedOnes) {
    HeadlessPlatform p;
    p.delay(7);
    TickerRef t = p.createTicker(20);  // every 50 ms from 7
    EXPECT_EQ(p.waitTicker(t), 1);
    EXPECT_EQ(p.now(), 57);
    EXPECT_EQ(p.waitTicker(t), 1);
    EXPECT_EQ(p.now(), 107);
    p.delay(160);  // 267: ticks at 157, 207, 257 fell due meanwhile
    EXPECT_EQ(p.waitTicker(t), 3);
    EXPECT_EQ(p.now(), 267);
    EXPECT_EQ(p.waitTicker(t), 1);
    EXPECT_EQ(p.now(), 307);

    // A rate that does not divide a second: tick k falls due at the first whole millisecond
    // at or after k / 60 s.
    TickerRef s = p.createTicker(60);
    std::vector<int64_t> times;
    for (int i = 0; i < 3; ++i) {
        p.waitTicker(s);
        times.push_back(p.now() - 307);
    }
    EXPECT_EQ(times, (std::vector<int64_t>{17, 34, 50}));

    p.stopTicker(t);
    EXPECT_EQ(p.waitTicker(t), 0);
}

TEST(VirtualClock, PacedFramesPutSixtyInASecondAndALateFrameRestarts) {
    HeadlessPlatform p;
    p.openGraphics(640, 480, 0, 60);
    p.presentFrame(Present::Paced);  // starts the schedule at 0
    for (int i = 0; i < 60; ++i) p.presentFrame(Present::Paced);
    EXPECT_EQ(p.now(), 1000);
    std::vector<int64_t> gaps;
    auto& log = p.presentLog();
    for (size_t i = 1; i < log.size(); ++i) gaps.push_back(log[i].atMs - log[i - 1].atMs);
    for (int64_t g : gaps) EXPECT_TRUE(g == 16 || g == 17) << g;

    p.delay(30);  // the next frame was due at 1016: late
    p.presentFrame(Present::Paced);
    EXPECT_EQ(p.now(), 1030);  // shown at once
    p.presentFrame(Present::Paced);
    EXPECT_EQ(p.now(), 1046);  // the schedule starts again from 1030
    p.delay(5);                // early enough: the schedule holds
    p.presentFrame(Present::Paced);
    EXPECT_EQ(p.now(), 1063);
}

TEST(VirtualClock, PassingTheTimeLimitThrows) {
    HeadlessOptions o;
    o.virtualTimeLimitMs = 1000;
    HeadlessPlatform p(o);
    p.delay(1000);
    EXPECT_THROW(p.delay(1), VirtualTimeLimit);
    TickerRef t = p.createTicker(20);
    EXPECT_THROW(p.waitTicker(t), VirtualTimeLimit);
}

TEST(VirtualClock, ScriptedActionsRunInTimeOrderWhenTheGameTakesInEvents) {
    HeadlessPlatform p;
    std::vector<int> order;
    p.at(100, [&](HeadlessPlatform& h) {
        order.push_back(2);
        h.pressKey('A');
    });
    p.at(50, [&](HeadlessPlatform&) { order.push_back(1); });
    p.at(100, [&](HeadlessPlatform&) { order.push_back(3); });
    EXPECT_EQ(p.keyHit('A'), 0);
    p.delay(99);
    EXPECT_EQ(order, std::vector<int>{1});
    p.delay(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p.keyHit('A'), 1);

    std::vector<int> counts;
    p.onPresent([&](HeadlessPlatform&, int n) { counts.push_back(n); });
    p.presentFrame(Present::Now);
    p.presentFrame(Present::Paced);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quindle
