// Two rollback sessions over a simulated link, run in simulated time from event to event.
#include "support/net_duel.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "online/bot.h"
#include "platform/pcg_random.h"

namespace quindle::test {

namespace {

using online::RollbackSession;

struct Datagram {
    int64_t arrivesUs;
    int64_t order;  // ties keep the order of sending
    int to;         // 0 side A, 1 side B
    std::vector<uint8_t> bytes;
    // Reversed for the heap: together with std::greater it puts the earliest arrival on top. Of
    // two that arrive at the same microsecond, the one sent first comes out first, so a duel does
    // not depend on how the heap orders equals.
    bool operator>(const Datagram& o) const {
        return arrivesUs != o.arrivesUs ? arrivesUs > o.arrivesUs : order > o.order;
    }
};

// One direction of the link; a burst state of its own.
struct Direction {
    bool inBurst = false;
};

// Decides at sending time whether a datagram is lost, doubled or delayed, and holds it until it
// arrives. All draws come from one seeded generator in the order of sending, so the same setup
// gives the same link behaviour.
class Link {
public:
    Link(const LinkConditions& c, uint32_t seed) : c_(c), random_(seed) {}

    void send(int to, std::vector<uint8_t> bytes, int64_t nowUs) {
        Direction& d = directions_[static_cast<size_t>(to)];
        if (lost(d)) return;
        const int copies = chance(c_.duplicate) ? 2 : 1;
        // Each copy draws its own delay, so the two can arrive apart or in the other order.
        for (int i = 0; i < copies; ++i) {
            int64_t delay = c_.delayUs;
            if (c_.jitterUs > 0)
                delay += random_.between(static_cast<int32_t>(-c_.jitterUs),
                                         static_cast<int32_t>(c_.jitterUs));
            // 20 to 80 ms on top lets datagrams sent later overtake this one.
            if (chance(c_.reorder)) delay += random_.between(20000, 80000);
            // The delay is kept from going below zero, so jitter cannot make a datagram arrive
            // before it was sent.
            queue_.push({nowUs + std::max<int64_t>(delay, 0), order_++, to, bytes});
        }
    }

    bool empty() const { return queue_.empty(); }
    // Like pop, this may be called only when empty() is false.
    int64_t nextArrival() const { return queue_.top().arrivesUs; }
    Datagram pop() {
        Datagram d = queue_.top();
        queue_.pop();
        return d;
    }

private:
    bool chance(double p) {
        // A chance of 0.05 accepts the draws below 50000 out of a million. With p at 0 no number
        // is drawn, so a switched-off effect does not shift the later draws.
        return p > 0.0 && random_.between(0, 999999) < static_cast<int32_t>(p * 1e6);
    }
    // Bursts: a datagram starts one with a small chance, and one lasts about six datagrams,
    // everything in it lost; outside them the plain loss rate applies.
    bool lost(Direction& d) {
        if (c_.lossBursts) {
            if (d.inBurst) {
                // The datagram that ends a burst is itself still lost.
                if (chance(1.0 / 6.0)) d.inBurst = false;
                return true;
            }
            if (chance(0.01)) {
                d.inBurst = true;
                return true;
            }
        }
        return chance(c_.loss);
    }

    LinkConditions c_;
    Pcg32 random_;
    std::array<Direction, 2> directions_;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> queue_;
    int64_t order_ = 0;
};

// A side's own clock: an offset and a rate against real time.
struct Clock {
    int64_t offsetUs;
    double rate;
    int64_t local(int64_t realUs) const {
        // Rounded down here and up in real(), so that a wake-up is not early. With offset 0 and
        // rate 1.01, local 1000 maps to real 991, where the clock reads 1000; at 990 it would
        // still read 999.
        return offsetUs + static_cast<int64_t>(std::floor(static_cast<double>(realUs) * rate));
    }
    int64_t real(int64_t localUs) const {
        return static_cast<int64_t>(std::ceil(static_cast<double>(localUs - offsetUs) / rate));
    }
};

}  // namespace

const std::array<LinkConditions, 5>& linkTable() {
    // Delays are for one direction. A rate of 1.01 gains 10 ms in every second, and 0.995 loses 5
    // ms. The table is static, so the returned reference stays valid.
    static const std::array<LinkConditions, 5> table = {{
        {"0 ms", 0, 0, 0.0, false, 0.0, 0.0, 1.0, 1.0},
        {"75 +- 15 ms, 5 % loss", 75000, 15000, 0.05, false, 0.01, 0.02, 1.0, 1.0},
        {"250 ms, bursts of loss", 250000, 10000, 0.01, true, 0.01, 0.01, 1.0, 1.0},
        {"75 +- 15 ms, 5 % loss, one clock 1 % fast", 75000, 15000, 0.05, false, 0.01, 0.02, 1.01,
         1.0},
        {"30 +- 20 ms, 2 % loss, duplicates and reordering", 30000, 20000, 0.02, false, 0.05, 0.05,
         1.0, 0.995},
    }};
    return table;
}

LinkConditions roundTrip150() { return {"150 ms round trip", 75000, 0, 0.0, false, 0.0, 0.0}; }

// Each round of the loop delivers what has arrived, lets both sides tick and send, and then jumps
// to the next event. No real time passes, and all chance comes from the setup's seed.
DuelResult playDuel(const DuelSetup& setup, const DuelWatch& watch) {
    Pcg32 seeds(setup.seed * 2654435761u + 17u);
    // The clocks start up to 2^30 microseconds (about 18 minutes) apart, so a session that
    // compared the two directly would fail here.
    const std::array<Clock, 2> clocks = {Clock{seeds.between(0, 1 << 30), setup.link.clockRateA},
                                         Clock{seeds.between(0, 1 << 30), setup.link.clockRateB}};
    const int32_t parity = seeds.between(0, 1);
    Link link(setup.link, static_cast<uint32_t>(seeds.next()));
    std::array<online::Bot, 2> bots = {online::Bot(static_cast<uint32_t>(seeds.next()), 1),
                                       online::Bot(static_cast<uint32_t>(seeds.next()), 2)};

    // Both sides must get the same seed and parity to play the same round; they differ in the
    // player number and in their own clock.
    std::array<RollbackSession, 2> sides = {
        RollbackSession({setup.seed, parity, 1, setup.inputDelay}, clocks[0].local(0)),
        RollbackSession({setup.seed, parity, 2, setup.inputDelay}, clocks[1].local(0))};
    if (watch) watch(sides[0], sides[1]);

    DuelResult result;
    std::array<int64_t, 2> stallSince = {-1, -1};
    // Twice the nominal length of the duel plus 20 seconds, so that a duel that hangs still ends.
    const int64_t limitUs =
        static_cast<int64_t>(setup.maxTicks) * RollbackSession::tickPeriodUs * 2 + 20'000'000;
    int64_t now = 0;
    while (now <= limitUs) {
        // Arrivals go in before the ticks, so a side runs its ticks with all the input that has
        // reached it.
        while (!link.empty() && link.nextArrival() <= now) {
            const Datagram d = link.pop();
            RollbackSession& s = sides[static_cast<size_t>(d.to)];
            s.receive(d.bytes.data(), d.bytes.size(), clocks[static_cast<size_t>(d.to)].local(now));
        }
        for (size_t i = 0; i < 2; ++i) {
            RollbackSession& s = sides[i];
            const int64_t local = clocks[i].local(now);
            // Several ticks can be due after a jump in time, and they are run one after the other,
            // but not beyond maxTicks.
            while (s.tickDue(local) && s.nextTick() < setup.maxTicks) {
                s.runTick(bots[i].decide(s.current()), local);
            }
            if (s.messageDue(local)) link.send(static_cast<int>(1 - i), s.takeMessage(local), now);
            // Stalls are measured in real time, not on the side's clock, and -1 marks a side that
            // is not stalled.
            if (s.stalled() && stallSince[i] < 0) stallSince[i] = now;
            if (!s.stalled() && stallSince[i] >= 0) {
                result.longestStallUs = std::max(result.longestStallUs, now - stallSince[i]);
                stallSince[i] = -1;
            }
        }
        // The lead counts only while both rounds run, since a side whose round is over may stop
        // ticking.
        const bool bothRun = sides[0].current().round.outcome == RoundRunning &&
                             sides[1].current().round.outcome == RoundRunning;
        if (bothRun) {
            result.largestLead =
                std::max(result.largestLead, std::abs(sides[0].nextTick() - sides[1].nextTick()));
        }
        if (sides[0].finished() && sides[1].finished()) break;
        // Ticks count from 0, so with maxTicks at 600 the last one to be confirmed is 599. Both
        // sides wait for that, so the comparison below covers the whole duel.
        if (sides[0].nextTick() >= setup.maxTicks && sides[1].nextTick() >= setup.maxTicks &&
            sides[0].confirmedTick() + 1 >= setup.maxTicks &&
            sides[1].confirmedTick() + 1 >= setup.maxTicks)
            break;

        int64_t next =
            std::min(clocks[0].real(sides[0].nextWakeUs()), clocks[1].real(sides[1].nextWakeUs()));
        if (!link.empty()) next = std::min(next, link.nextArrival());
        // At least one microsecond forward, even when a wake-up is already past, so the loop
        // cannot stand still.
        now = std::max(next, now + 1);
    }

    const RollbackSession &a = sides[0], &b = sides[1];
    result.finished = a.finished() && b.finished();
    result.outcomeA = a.outcome();
    result.outcomeB = b.outcome();
    result.confirmedA = a.confirmedTick();
    result.confirmedB = b.confirmedTick();
    // One side may have confirmed more ticks than the other, so only the ticks both have are
    // compared.
    const size_t common = std::min(a.confirmedChecksums().size(), b.confirmedChecksums().size());
    for (size_t t = 0; t < common; ++t) {
        if (a.confirmedChecksums()[t] != b.confirmedChecksums()[t] ||
            a.confirmedInputs()[t] != b.confirmedInputs()[t]) {
            result.firstDifference = static_cast<int32_t>(t);
            break;
        }
    }
    // A desync is a difference found here, one noticed by either session itself, or two finished
    // sides that disagree on the outcome or on the last tick.
    result.desync = result.firstDifference >= 0 || a.stats().firstDesyncTick >= 0 ||
                    b.stats().firstDesyncTick >= 0 ||
                    (result.finished && (result.outcomeA != result.outcomeB ||
                                         result.confirmedA != result.confirmedB));
    result.parity = parity;
    result.inputsA = a.confirmedInputs();
    result.inputsB = b.confirmedInputs();
    result.statsA = a.stats();
    result.statsB = b.stats();
    for (size_t i = 0; i < result.runAgainPerTick.size(); ++i) {
        result.runAgainPerTick[i] = a.stats().runAgainPerTick[i] + b.stats().runAgainPerTick[i];
    }
    return result;
}

}  // namespace quindle::test
