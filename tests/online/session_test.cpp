// One rollback session fed by hand: its window and stall, its guesses, the rollback when a
// guess was wrong, the cues of corrected runs, and the messages it drops.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/net_message.h"
#include "online/rollback_session.h"
#include "player/cues.h"

namespace quindle::test {
namespace {

using online::NetMessage;
using online::RollbackSession;
using online::SessionSetup;
using enum InputAction;

constexpr int64_t period = RollbackSession::tickPeriodUs;

// Player 1's side; the test speaks for player 2.
struct OneSide {
    explicit OneSide(int delay = 1) : s(SessionSetup{42, 0, 1, delay}, 0) {}

    // Runs every tick that falls due up to `ticks` periods from the start.
    void runUntil(int ticks, TickInput local = {}) {
        for (; now <= ticks * period; now += period / 5) {
            while (s.tickDue(now)) s.runTick(local, now);
        }
    }
    void tell(int32_t firstTick, std::vector<TickInput> inputs, int32_t senderTick = -1) {
        NetMessage m;
        m.senderTick = senderTick >= 0 ? senderTick : s.nextTick();
        m.ackTick = -1;
        m.firstInputTick = firstTick;
        m.inputs = std::move(inputs);
        const std::vector<uint8_t> bytes = online::encodeMessage(m);
        s.receive(bytes.data(), bytes.size(), now);
    }
    int cues(int player, int cue) {
        int n = 0;
        for (const CueEvent& c : played) n += c.player == player && c.cue == cue ? 1 : 0;
        return n;
    }
    void takeCues() {
        const auto c = s.takeCues();
        played.insert(played.end(), c.begin(), c.end());
    }

    RollbackSession s;
    int64_t now = 0;
    std::vector<CueEvent> played;
};

TEST(RollbackSession, RunsAWindowOfGuessesThenStalls) {
    for (int delay : {0, 1, 2, 3}) {
        OneSide side(delay);
        side.runUntil(40);
        // The first `delay` ticks are known to be idle; eight more run on guesses.
        EXPECT_EQ(side.s.nextTick(), RollbackSession::window + delay) << delay;
        EXPECT_TRUE(side.s.stalled());
        EXPECT_FALSE(side.s.tickDue(side.now + 100 * period));
        EXPECT_EQ(side.s.confirmedTick(), delay - 1);

        side.tell(delay, std::vector<TickInput>(3, TickInput{}));
        EXPECT_FALSE(side.s.stalled());
        EXPECT_EQ(side.s.confirmedTick(), delay + 2);
        EXPECT_EQ(side.s.confirmedChecksums().size(), static_cast<size_t>(delay + 3));
    }
}

TEST(RollbackSession, GuessesTheLastDirectionButNeverAThrow) {
    // Player 2 is known to hold Left at tick 1: the guesses keep walking its handler left.
    OneSide left;
    left.tell(1, {{Left, false}});
    left.runUntil(6);
    EXPECT_LT(left.s.current().round.players[1].position, 11);
    EXPECT_EQ(left.s.stats().rollbacks, 0);

    // Player 2 is known to throw at tick 1: the guesses after it throw nothing more.
    OneSide thrower;
    thrower.tell(1, {{Throw, false}});
    thrower.runUntil(8);
    thrower.takeCues();
    EXPECT_EQ(thrower.cues(2, CueThrow), 1);
}

TEST(RollbackSession, AWrongGuessIsRunAgainToTheStraightRunsState) {
    OneSide side;
    side.runUntil(6, {Right, false});
    const int32_t ran = side.s.nextTick();
    // Player 2 held Up from tick 1: every guess of None was wrong.
    side.tell(1, std::vector<TickInput>(static_cast<size_t>(ran - 1), TickInput{Up, false}));
    EXPECT_EQ(side.s.stats().rollbacks, 1);
    EXPECT_EQ(side.s.stats().ticksRunAgain, ran - 1);

    online::NetSnapshot straight = online::startNetRound(42, 0);
    for (int32_t t = 0; t < ran; ++t) {
        const TickInput mine = t == 0 ? TickInput{} : TickInput{Right, false};
        const TickInput theirs = t == 0 ? TickInput{} : TickInput{Up, false};
        online::tickNetRound(straight, {mine, theirs});
    }
    EXPECT_EQ(online::checksum(side.s.current()), online::checksum(straight));
    EXPECT_EQ(side.s.confirmedTick(), ran - 1);
    EXPECT_EQ(side.s.confirmedChecksums().back(), online::checksum(straight));
}

TEST(RollbackSession, CuesOfCorrectedRunsPlayOnceAndOnlyWhileFresh) {
    struct Case {
        int32_t throwTick;  // player 2's throw, learnt after tick 5 has run
        int heard;
    };
    for (const Case c : {Case{5, 1}, Case{4, 1}, Case{3, 1}, Case{2, 0}, Case{1, 0}}) {
        OneSide side;
        side.runUntil(0);
        side.s.runTick({Throw, false}, side.now = period);  // read at tick 1: thrown at tick 2
        side.runUntil(5);
        ASSERT_EQ(side.s.nextTick(), 6);
        side.takeCues();
        EXPECT_EQ(side.cues(1, CueThrow), 1);
        std::vector<TickInput> theirs(5, TickInput{});
        theirs[static_cast<size_t>(c.throwTick - 1)] = {Throw, false};
        side.tell(1, theirs);
        side.takeCues();
        EXPECT_EQ(side.cues(1, CueThrow), 1) << "a run again never plays a cue twice";
        EXPECT_EQ(side.cues(2, CueThrow), c.heard) << "player 2 threw at tick " << c.throwTick;
    }
}

TEST(RollbackSession, MalformedOrContradictingMessagesAreDroppedAndCounted) {
    OneSide side;
    side.tell(1, {{Left, false}, {Left, false}});
    side.runUntil(4);
    const uint32_t before = online::checksum(side.s.current());
    const int32_t confirmed = side.s.confirmedTick();

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({0x01, 0x02});
    bad.push_back(std::vector<uint8_t>(300, 0xff));
    auto message = [&](auto change) {
        NetMessage m;
        m.senderTick = side.s.nextTick();
        m.ackTick = 0;
        m.firstInputTick = 1;
        m.inputs = {{Left, false}, {Left, false}, {Up, false}};
        change(m);
        bad.push_back(online::encodeMessage(m));
    };
    message([](NetMessage& m) { m.inputs[0] = {Right, false}; });  // contradicts tick 1
    message([](NetMessage& m) { m.ackTick = 500; });               // acknowledges inputs never sent
    message([](NetMessage& m) {  // inputs far past any tick the other could have run
        m.senderTick = 400;
        m.firstInputTick = 398;
    });
    message([](NetMessage& m) { m.senderTick = 100000; });  // a tick it cannot have reached
    for (const auto& b : bad) side.s.receive(b.data(), b.size(), side.now);
    EXPECT_EQ(side.s.stats().malformedMessages, static_cast<int64_t>(bad.size()));
    EXPECT_EQ(side.s.stats().messagesReceived, 1);
    EXPECT_EQ(online::checksum(side.s.current()), before);
    EXPECT_EQ(side.s.confirmedTick(), confirmed);
}

// Two sides that differ from tick `from` on (the other's checksums all wrong from there): the
// difference is found within the 20 confirmed ticks between two compared checksums, and never
// before it began. A message carries one checksum at most.
TEST(RollbackSession, ADifferenceIsFoundWithinTwentyTicksOfItsStart) {
    for (const int32_t from : {0, 13, 20, 47}) {
        SCOPED_TRACE(from);
        RollbackSession a(SessionSetup{42, 0, 1, 1}, 0);
        RollbackSession b(SessionSetup{42, 0, 2, 1}, 0);
        size_t mostSums = 0;
        for (int64_t now = 0; now <= 120 * period && a.stats().firstDesyncTick < 0;
             now += period / 5) {
            while (a.tickDue(now)) a.runTick({Left, false}, now);
            while (b.tickDue(now)) b.runTick({Right, false}, now);
            if (a.messageDue(now)) {
                const auto bytes = a.takeMessage(now);
                b.receive(bytes.data(), bytes.size(), now);
            }
            if (b.messageDue(now)) {
                const auto bytes = b.takeMessage(now);
                auto decoded = online::decodeMessage(bytes.data(), bytes.size());
                ASSERT_TRUE(decoded);
                mostSums = std::max(mostSums, decoded->checksums.size());
                for (size_t i = 0; i < decoded->checksums.size(); ++i) {
                    if (decoded->firstChecksumTick + static_cast<int32_t>(i) >= from) {
                        decoded->checksums[i] ^= 1u;
                    }
                }
                const auto changed = online::encodeMessage(*decoded);
                a.receive(changed.data(), changed.size(), now);
            }
        }
        EXPECT_GE(a.stats().firstDesyncTick, from);
        EXPECT_LT(a.stats().firstDesyncTick, from + 20);
        EXPECT_EQ(b.stats().firstDesyncTick, -1);
        EXPECT_EQ(mostSums, 1u);
    }
}

// The other side has begun its next round while this one still listens for the last ticks of
// its own: the next round's messages, from tick 0 again, are dropped, never taken for this
// round's (its inputs could match, its checksums never).
TEST(RollbackSession, MessagesOfTheOthersNextRoundAreDropped) {
    RollbackSession a(SessionSetup{42, 0, 1, 1}, 0);
    RollbackSession b(SessionSetup{42, 0, 2, 1}, 0);
    auto exchange = [&](RollbackSession& from, RollbackSession& to, int64_t now) {
        if (!from.messageDue(now)) return;
        const auto bytes = from.takeMessage(now);
        to.receive(bytes.data(), bytes.size(), now);
    };
    int64_t now = 0;
    for (; now <= 400 * period; now += period / 5) {
        while (a.tickDue(now)) a.runTick({Left, false}, now);
        while (b.tickDue(now)) b.runTick({Right, false}, now);
        exchange(a, b, now);
        exchange(b, a, now);
    }
    ASSERT_GE(a.confirmedTick(), 380);
    const int32_t confirmed = a.confirmedTick();
    const int64_t dropped = a.stats().malformedMessages;

    // The next round, of another seed, played with the same inputs as this one.
    RollbackSession next(SessionSetup{43, 1, 2, 1}, now);
    int sent = 0;
    for (const int64_t start = now; now <= start + 10 * period; now += period / 5) {
        while (next.tickDue(now)) next.runTick({Right, false}, now);
        if (next.messageDue(now)) {
            const auto bytes = next.takeMessage(now);
            a.receive(bytes.data(), bytes.size(), now);
            ++sent;
        }
    }
    ASSERT_GT(sent, 0);
    EXPECT_EQ(a.stats().firstDesyncTick, -1);
    EXPECT_EQ(a.stats().malformedMessages, dropped + sent);
    EXPECT_EQ(a.confirmedTick(), confirmed);
}

// A side ahead of the other stretches its ticks; it still sends one message a tick, and a side
// that runs no tick (stalled, or held by its driver) one a period.
TEST(RollbackSession, OneMessageATickOrAPeriod) {
    RollbackSession a(SessionSetup{42, 0, 1, 1}, 0);
    RollbackSession b(SessionSetup{42, 0, 2, 1}, 4 * period);  // starts four ticks later
    int64_t now = 0;
    int sentByA = 0;
    for (; now <= 200 * period; now += 1000) {
        while (a.tickDue(now)) a.runTick({Left, false}, now);
        if (now >= 4 * period) {
            while (b.tickDue(now)) b.runTick({Right, false}, now);
        }
        if (a.messageDue(now)) {
            const auto bytes = a.takeMessage(now);
            if (now >= 4 * period) b.receive(bytes.data(), bytes.size(), now);
            ++sentByA;
        }
        if (now >= 4 * period && b.messageDue(now)) {
            const auto bytes = b.takeMessage(now);
            a.receive(bytes.data(), bytes.size(), now);
        }
    }
    ASSERT_GT(a.stats().slowedTicks, 0);
    EXPECT_LE(sentByA, a.stats().ticksRun + 1);

    // Held: no tick runs, overdue or not, and a message goes every period.
    int held = 0;
    const int64_t from = now;
    for (; now < from + 10 * period; now += 1000) {
        if (a.messageDue(now)) {
            (void)a.takeMessage(now);
            ++held;
        }
    }
    EXPECT_GE(held, 9);
    EXPECT_LE(held, 11);
}

}  // namespace
}  // namespace quindle::test
