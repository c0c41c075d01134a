// The match protocol between two games, headless: two match sessions over the in-memory link,
// each driven as the game drives it (datagrams in, the player's wishes, the time, datagrams
// out), and what each says at the end when the other vanishes, is stopped, or leaves.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "online/match_protocol.h"
#include "online/match_session.h"
#include "platform/loopback_link.h"

namespace quindle::test {
namespace {

using online::MatchEnding;
using online::MatchSession;
using online::MatchSetup;
using online::MatchStage;

constexpr int64_t frameMs = 10;
constexpr int32_t shortRound = 40;  // ticks: two seconds of a round

MatchSetup setupFor(bool host, int inputDelay = 1) {
    MatchSetup s;
    s.host = host;
    s.inputDelay = inputDelay;
    s.tickCap = shortRound;
    s.seeds = [](int round) { return online::RoundSeed{500u + static_cast<uint32_t>(round), round % 2}; };
    return s;
}

// One game's side of the match: its link and its session, stepped a frame at a time.
struct Side {
    Side(std::unique_ptr<NetLink> l, bool host, int64_t nowMs, int inputDelay)
        : link(std::move(l)), match(setupFor(host, inputDelay), nowMs * 1000) {}

    void step(int64_t nowMs) {
        if (stopped) return;
        const int64_t us = nowMs * 1000;
        if (link->state() == LinkState::Connected) link->service(0);
        while (auto bytes = link->receive()) match.receive(bytes->data(), bytes->size(), us);
        if (link->state() != LinkState::Connected) match.linkClosed(us);
        while (match.tickDue(us)) match.runTick(TickInput{}, us);
        if (match.stage() == MatchStage::Result) {
            ++resultFrames;
            if (asks) match.askRematch(us);
            if (leavesAtQuestion) match.leave(us);
        }
        match.step(us);
        if (match.lost(us) && lostAtMs < 0) lostAtMs = nowMs;
        const bool over = match.stage() == MatchStage::Over;
        for (const auto& d : match.takeOutgoing()) {
            if (!(over && dropsLastWords)) link->send(d.bytes, d.delivery);
        }
        if (match.takeRoundEnded()) ++roundsEnded;
        if (match.stage() == MatchStage::Over && link->state() == LinkState::Connected) {
            endedAtMs = nowMs;
            link->close();
        }
        if (match.stage() == MatchStage::Over && endedAtMs < 0) endedAtMs = nowMs;
    }

    std::unique_ptr<NetLink> link;
    MatchSession match;
    bool stopped = false;  // not stepped: a game stopped, or killed without a word
    bool asks = true;
    bool leavesAtQuestion = false;
    bool dropsLastWords = false;  // what the last step queued is lost with the goodbye
    int roundsEnded = 0;
    int resultFrames = 0;
    int64_t lostAtMs = -1, endedAtMs = -1;
};

// Two linked games on one in-memory network, on one clock.
struct Match {
    explicit Match(int inputDelay = 1) {
        auto h = net.createLink();
        auto g = net.createLink();
        h->host(defaultOnlinePort);
        g->connect("192.168.1.20", defaultOnlinePort);
        for (int i = 0; i < 10 && g->state() != LinkState::Connected; ++i) {
            g->service(0);
            h->service(0);
        }
        EXPECT_EQ(g->state(), LinkState::Connected);
        host.emplace(std::move(h), true, nowMs, inputDelay);
        guest.emplace(std::move(g), false, nowMs, inputDelay);
    }

    // Steps both sides a frame at a time until `done` or `forMs` passed.
    template <typename Done>
    void runUntil(int64_t forMs, Done done) {
        for (const int64_t until = nowMs + forMs; nowMs < until && !done(); nowMs += frameMs) {
            host->step(nowMs);
            guest->step(nowMs);
        }
    }
    void run(int64_t forMs) {
        runUntil(forMs, [] { return false; });
    }
    // Until the guest shows the rematch question of round `round`.
    void toQuestion(int round) {
        runUntil(60000, [&] {
            return guest->match.stage() == MatchStage::Result &&
                   guest->match.roundNumber() == round;
        });
        ASSERT_EQ(guest->match.stage(), MatchStage::Result);
    }

    int64_t nowMs = 1000;
    LoopbackNetwork net{[this] { return nowMs; }};
    std::optional<Side> host, guest;
};

TEST(Match, BothAskAndEachRoundIsPlayedWithTheHostsSeed) {
    Match m;
    m.toQuestion(1);
    EXPECT_EQ(m.guest->match.roundSeed().seed, 501u);
    m.toQuestion(2);
    EXPECT_EQ(m.guest->match.roundSeed().seed, 502u);
    EXPECT_EQ(m.guest->match.roundSeed().parity, 0);
    EXPECT_EQ(m.host->match.roundNumber(), 2);
    ASSERT_NE(m.host->match.round(), nullptr);
    ASSERT_NE(m.guest->match.round(), nullptr);
    EXPECT_EQ(m.host->match.round()->confirmedChecksums(), m.guest->match.round()->confirmedChecksums());
    EXPECT_EQ(m.host->match.ending(), MatchEnding::None);
}

// A game that asked sees the other's wish before its own; the host's start of the next round
// counts as its wish when its ask is late.
TEST(Match, TheOthersWishShowsBeforeThisSideAnswers) {
    Match m;
    m.guest->asks = false;
    m.toQuestion(1);
    m.run(500);
    EXPECT_TRUE(m.guest->match.otherAsked());
    EXPECT_FALSE(m.guest->match.iAsked());
    EXPECT_EQ(m.host->match.stage(), MatchStage::Result);
    m.guest->asks = true;
    m.runUntil(5000, [&] { return m.guest->match.stage() == MatchStage::Round; });
    EXPECT_EQ(m.guest->match.roundNumber(), 2);
    EXPECT_EQ(m.host->match.roundNumber(), 2);
}

// What the guest does at the rematch question, and what each side is told at the end.
struct EndingCase {
    const char* what;
    bool leaves;
    int64_t stoppedForMs;  // -1: never back (killed)
    MatchEnding host, guest;
    const char* hostSays;
    const char* guestSays;
};

class Endings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Endings, EachSideNamesTheCause) {
    const EndingCase& c = GetParam();
    Match m;
    m.guest->asks = false;
    m.host->asks = false;
    m.toQuestion(1);
    const int64_t from = m.nowMs;
    if (c.leaves) m.guest->leavesAtQuestion = true;
    if (c.stoppedForMs != 0) m.guest->stopped = true;
    if (c.stoppedForMs > 0) {
        m.run(c.stoppedForMs);
        m.guest->stopped = false;
    }
    m.runUntil(130000, [&] {
        return m.host->match.stage() == MatchStage::Over &&
               (m.guest->stopped || m.guest->match.stage() == MatchStage::Over);
    });
    ASSERT_EQ(m.host->match.stage(), MatchStage::Over);
    EXPECT_EQ(m.host->match.ending(), c.host);
    EXPECT_EQ(online::endingText(m.host->match.ending()), c.hostSays);
    if (c.stoppedForMs >= 0) {
        ASSERT_EQ(m.guest->match.stage(), MatchStage::Over);
        EXPECT_EQ(m.guest->match.ending(), c.guest);
        EXPECT_EQ(online::endingText(m.guest->match.ending()), c.guestSays);
    }
    if (c.host == MatchEnding::ConnectionLost) {
        // Noticed between rounds as in a round: "CONNECTION LOST" a second after the last word
        // (a ping's interval at most before the side went), the end five seconds later.
        ASSERT_GE(m.host->lostAtMs, 0);
        EXPECT_LE(m.host->lostAtMs - from, 1000 + frameMs);
        EXPECT_NEAR(static_cast<double>(m.host->endedAtMs - m.host->lostAtMs), 5000.0, 2.0 * frameMs);
    } else {
        EXPECT_EQ(m.host->lostAtMs, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheQuestion, Endings,
    ::testing::Values(
        EndingCase{"Leaves", true, 0, MatchEnding::OpponentLeft, MatchEnding::ILeft,
                   "YOUR OPPONENT LEFT", ""},
        EndingCase{"Killed", false, -1, MatchEnding::ConnectionLost, MatchEnding::None,
                   "THE CONNECTION WAS LOST", ""},
        // Stopped past the grace: the host gave up on it, and the guest, waking, is told the
        // connection was lost, not that its opponent left.
        EndingCase{"StoppedEightSeconds", false, 8000, MatchEnding::ConnectionLost,
                   MatchEnding::ConnectionLost, "THE CONNECTION WAS LOST",
                   "THE CONNECTION WAS LOST"},
        EndingCase{"NobodyAnswers", false, 0, MatchEnding::NobodyAnswered,
                   MatchEnding::NobodyAnswered, "NOBODY ANSWERED THE REMATCH",
                   "NOBODY ANSWERED THE REMATCH"}),
    [](const auto& info) { return std::string(info.param.what); });

// Back within the grace: the question is still open on both sides, and nothing ended.
TEST(Match, AGameStoppedThreeSecondsBetweenRoundsComesBack) {
    Match m;
    m.guest->asks = m.host->asks = false;
    m.toQuestion(1);
    m.guest->stopped = true;
    m.run(3000);
    EXPECT_TRUE(m.host->match.lost(m.nowMs * 1000));
    EXPECT_EQ(m.host->match.lostSecondsLeft(m.nowMs * 1000), 3);
    m.guest->stopped = false;
    m.run(200);
    EXPECT_FALSE(m.host->match.lost(m.nowMs * 1000));
    EXPECT_EQ(m.host->match.stage(), MatchStage::Result);
    EXPECT_EQ(m.guest->match.stage(), MatchStage::Result);
    m.guest->asks = m.host->asks = true;
    m.runUntil(5000, [&] { return m.host->match.roundNumber() == 2; });
    EXPECT_EQ(m.host->match.roundNumber(), 2);
}

// In every stage between two rounds and in the round, a side that goes silent is noticed in
// the same second and given up five seconds later.
TEST(Match, ASilentSideIsNoticedAlikeInEveryStage) {
    for (const MatchStage stage : {MatchStage::CountIn, MatchStage::Round, MatchStage::Result,
                                   MatchStage::WaitingForStart}) {
        SCOPED_TRACE(static_cast<int>(stage));
        Match m;
        m.guest->asks = stage != MatchStage::Result;
        // WaitingForStart: the guest waits for the first start of a host that never sends it.
        if (stage == MatchStage::WaitingForStart) m.host->stopped = true;
        m.runUntil(60000, [&] {
            return m.guest->match.stage() == stage && m.guest->match.roundNumber() == 1;
        });
        ASSERT_EQ(m.guest->match.stage(), stage);
        Side& silent = stage == MatchStage::WaitingForStart ? *m.host : *m.guest;
        Side& waiting = stage == MatchStage::WaitingForStart ? *m.guest : *m.host;
        const int64_t from = m.nowMs;
        silent.stopped = true;
        m.runUntil(10000, [&] { return waiting.match.stage() == MatchStage::Over; });
        EXPECT_EQ(waiting.match.ending(), MatchEnding::ConnectionLost);
        ASSERT_GE(waiting.lostAtMs, 0);
        EXPECT_LE(waiting.lostAtMs - from, 1000 + frameMs);
        EXPECT_LE(waiting.endedAtMs - from, 6000 + frameMs);
    }
}

// A round left with Esc: the leaver answers on a moment, so the other side confirms the Esc;
// the other's goodbye may come before its last inputs, and the leaver still ends its round and
// is told nothing.
TEST(Match, EscInARoundIsConfirmedByBothAndTheOtherIsToldItsOpponentLeft) {
    // Without an input delay the other's input of the last tick goes out with its last words.
    for (const bool lastWordsLost : {false, true}) {
        SCOPED_TRACE(lastWordsLost);
        Match m(0);
        m.host->dropsLastWords = lastWordsLost;
        m.runUntil(10000, [&] { return m.guest->match.stage() == MatchStage::Round; });
        m.run(300);
        TickInput esc;
        esc.escape = true;
        for (int i = 0; i < 100 && m.guest->match.stage() == MatchStage::Round; ++i) {
            const int64_t us = m.nowMs * 1000;
            while (m.guest->match.tickDue(us)) m.guest->match.runTick(esc, us);
            // Held back a moment, the host runs the ticks up to the Esc in one go, the last of
            // them in the very step that ends its match.
            m.host->stopped = lastWordsLost && i < 15;
            m.host->step(m.nowMs);
            m.guest->step(m.nowMs);
            m.nowMs += frameMs;
        }
        m.runUntil(5000, [&] {
            return m.host->match.stage() == MatchStage::Over &&
                   m.guest->match.stage() == MatchStage::Over;
        });
        EXPECT_EQ(m.guest->match.ending(), MatchEnding::ILeft);
        EXPECT_EQ(m.host->match.ending(), MatchEnding::OpponentLeft);
        EXPECT_EQ(m.host->match.round()->outcome(), QuitByEscape);
        // Each side ended the round once: its replay is kept.
        EXPECT_EQ(m.guest->roundsEnded, 1);
        EXPECT_EQ(m.host->roundsEnded, 1);
    }
}

// Datagrams straight between two sessions, each way after the same delay: the round trip
// each side shows is the same measure, the link's, to the millisecond, though one side is busy
// drawing a frame (and deaf) for 16 ms of every 50, as a game that presents a tick's picture.
TEST(Match, BothSidesShowTheSameRoundTrip) {
    for (const int64_t oneWayMs : {2, 20, 75}) {
        SCOPED_TRACE(oneWayMs);
        int64_t now = 0;
        MatchSession a(setupFor(true), 0), b(setupFor(false), 0);
        struct InFlight {
            int64_t at;
            std::vector<uint8_t> bytes;
        };
        std::deque<InFlight> toA, toB;
        for (; now < 10000; now += 1) {
            const int64_t us = now * 1000;
            while (!toA.empty() && toA.front().at <= now) {
                a.receive(toA.front().bytes.data(), toA.front().bytes.size(), us);
                toA.pop_front();
            }
            const bool drawing = now % 50 < 16;
            while (!drawing && !toB.empty() && toB.front().at <= now) {
                b.receive(toB.front().bytes.data(), toB.front().bytes.size(), us);
                toB.pop_front();
            }
            a.step(us);
            b.step(us);
            while (a.tickDue(us)) a.runTick({}, us);
            while (b.tickDue(us)) b.runTick({}, us);
            for (auto& d : a.takeOutgoing()) toB.push_back({now + oneWayMs, std::move(d.bytes)});
            for (auto& d : b.takeOutgoing()) toA.push_back({now + oneWayMs, std::move(d.bytes)});
        }
        EXPECT_NEAR(a.roundTripMs(), 2 * oneWayMs, 1);
        EXPECT_NEAR(b.roundTripMs(), 2 * oneWayMs, 1);
        EXPECT_EQ(a.ending(), MatchEnding::None);
    }
}

TEST(Match, EveryDatagramSaysWhatItIsByItsFirstByte) {
    const std::vector<std::pair<std::vector<uint8_t>, online::DatagramKind>> cases{
        {online::encodeConnectMessage(online::ConnectMessage{}), online::DatagramKind::Connect},
        {online::encodeMessage(online::NetMessage{}), online::DatagramKind::Round},
        {{}, online::DatagramKind::Unknown},
        {{0x00, 1, 2, 3}, online::DatagramKind::Unknown},
        {{0xFF}, online::DatagramKind::Unknown},
    };
    for (const auto& [bytes, kind] : cases) {
        EXPECT_EQ(online::datagramKind(bytes.data(), bytes.size()), kind);
    }
}

}  // namespace
}  // namespace quindle::test
