// Host and guest meeting over the in-memory network, on a clock the test moves: every stage
// and every way a meeting can end.
#include "online/peer_connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/loopback_link.h"

namespace quindle::test {
namespace {

using Bytes = std::vector<uint8_t>;
// The clock moves in steps of this size, so a time limit is noticed up to a frame late. Upper
// bounds in the tests leave room for that, such as 10000 + 2 * frameMs.
constexpr int frameMs = 16;

// For meetings that need a port or a network of their own; make() below stays on the fixture's
// network and the default port.
MeetingSettings settings(OnlineRole role, uint16_t port = defaultOnlinePort) {
    MeetingSettings s;
    s.role = role;
    s.hostName = "h";
    s.port = port;
    return s;
}

struct Meeting : ::testing::Test {
    // Declared before net, because members are built in order and the network's clock reads this
    // value. The links and every step(now) thus share one time, which passes only when a test
    // moves it.
    int64_t now = 0;
    LoopbackNetwork net{[this] { return now; }};

    // The connection starts hosting or connecting as it is built, so it can come back already
    // ended, for instance when the name is unknown or the port is taken. A delayOverride of -1 is
    // no wish: the delay then comes from the measured round trip.
    std::unique_ptr<PeerConnection> make(OnlineRole role, int delayOverride = -1,
                                         const std::string& name = "192.168.1.20") {
        MeetingSettings s;
        s.role = role;
        s.hostName = name;
        s.delayOverride = delayOverride;
        return std::make_unique<PeerConnection>(net.createLink(), s, now);
    }

    // Frames of both (or one) until the condition holds; at most `frames` of them.
    bool run(const std::vector<PeerConnection*>& sides, const std::function<bool()>& done,
             int frames = 2000) {
        // All sides step at the same time, in list order, and the condition is asked after that
        // but before the clock moves. On success now is therefore still the time of the frame in
        // which the condition came true. The default 2000 frames are 32 seconds of this clock.
        for (int i = 0; i < frames; ++i) {
            for (PeerConnection* side : sides) side->step(now);
            if (done()) return true;
            now += frameMs;
        }
        return false;
    }

    static bool ready(const PeerConnection& c) { return c.stage() == MeetingStage::Ready; }
    static bool ended(const PeerConnection& c) { return c.stage() == MeetingStage::Ended; }
};

TEST_F(Meeting, HostAndGuestGreetMeasureAndAgreeOnTheLargerDelay) {
    struct Case {
        int hostWish, guestWish, agreed;
    };
    // Round trips here are a frame or less: chosen alone, the delay is 0.
    const Case cases[] = {{-1, -1, 0}, {2, -1, 2}, {-1, 3, 3}, {1, 2, 2}, {3, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hostWish) + " " + std::to_string(c.guestWish));
        // Host and guest of a case are destroyed at the end of its turn, which frees the port for
        // the next host. Two hosts alive on one port would give PortInUse.
        auto host = make(OnlineRole::Host, c.hostWish);
        EXPECT_EQ(host->stage(), MeetingStage::Waiting);
        // The condition never holds, so all ten frames pass: 160 ms of waiting before there is a
        // guest.
        run(
            {host.get()}, [] { return false; }, 10);  // the host waits a while first
        EXPECT_EQ(host->stage(), MeetingStage::Waiting);
        auto guest = make(OnlineRole::Guest, c.guestWish);
        EXPECT_EQ(guest->stage(), MeetingStage::Connecting);
        EXPECT_EQ(guest->attempt(), 1);
        const int64_t start = now;
        ASSERT_TRUE(run({host.get(), guest.get()}, [&] { return ready(*host) && ready(*guest); }));
        // Eight pings a side at 100 ms: about a second.
        EXPECT_LT(now - start, 2000);
        EXPECT_EQ(host->inputDelay(), c.agreed);
        EXPECT_EQ(guest->inputDelay(), c.agreed);
        EXPECT_EQ(host->otherVersion(), thisGameVersion());
        EXPECT_EQ(guest->otherVersion(), thisGameVersion());
        EXPECT_LE(host->roundTripMs(), frameMs);
        EXPECT_LE(guest->roundTripMs(), frameMs);
        // The round takes the link over, still connected.
        auto link = guest->takeLink();
        ASSERT_TRUE(link);
        EXPECT_EQ(link->state(), LinkState::Connected);
        // Ownership of the link moves to the caller, so a second call has nothing left to give.
        EXPECT_EQ(guest->takeLink(), nullptr);
    }
}

// The side that is ready first takes the link and starts the round at once; the other may read
// that start in the same step as the Ready that makes it ready. Whatever came for the round so
// goes on with the link, in the order it came.
TEST_F(Meeting, WhatCameForTheRoundBeforeTheMeetingEndedComesWithTheLink) {
    auto host = make(OnlineRole::Host);
    auto guest = make(OnlineRole::Guest);
    ConnectMessage start;
    start.kind = ConnectKind::RoundStart;
    start.version = thisGameVersion();
    start.round = 1;
    start.seed = 77;
    const Bytes startBytes = encodeConnectMessage(start);
    const Bytes roundBytes = {0xAB, 0x01, 0x02, 0x03};  // not a connection message

    std::unique_ptr<NetLink> first;
    PeerConnection* other = nullptr;
    // Stepped by hand because run() steps every side before it asks its condition, and both could
    // be ready by then. Here the loop stops as soon as one side is ready.
    for (int frame = 0; frame < 2000 && !first; ++frame, now += frameMs) {
        for (PeerConnection* side : {host.get(), guest.get()}) {
            side->step(now);
            if (ready(*side)) {
                other = side == host.get() ? guest.get() : host.get();
                // The test proves something only if the other side still has its Ready to read
                // when the round's messages are sent.
                ASSERT_FALSE(ready(*other));
                first = side->takeLink();
                first->send(startBytes, Delivery::Reliable);
                first->send(roundBytes, Delivery::Unreliable);
                break;
            }
        }
    }
    ASSERT_TRUE(first);
    // Only the other side is stepped now, since the first has given its link away. In one go it
    // must finish its own meeting and keep what belongs to the round.
    ASSERT_TRUE(run(
        {other}, [&] { return ready(*other); }, 10));
    auto link = other->takeLink();
    ASSERT_TRUE(link);
    std::vector<Bytes> forRound;
    // The bound of 64 keeps the test from hanging should the link never run dry. Pings and pongs
    // left from measuring may be among the messages and are skipped; bytes that do not decode are
    // kept, as roundBytes must come through too.
    for (int i = 0; i < 64; ++i) {
        const auto bytes = link->receive();
        if (!bytes) break;
        const auto m = decodeConnectMessage(*bytes);
        if (m && (m->kind == ConnectKind::Ping || m->kind == ConnectKind::Pong)) continue;
        forRound.push_back(*bytes);
    }
    EXPECT_EQ(forRound, (std::vector<Bytes>{startBytes, roundBytes}));
}

TEST_F(Meeting, AGuestOfAnotherProtocolIsRefusedAndBothSidesNameTheOthersVersion) {
    auto host = make(OnlineRole::Host);
    // A bare link plays the guest, so the test can write a Hello with a protocol number of its
    // choice. Nothing steps such a link, so the test services it by hand.
    auto stranger = net.createLink();
    stranger->connect("192.168.1.20", defaultOnlinePort);
    stranger->service(0);
    ConnectMessage hello;
    hello.kind = ConnectKind::Hello;
    hello.protocol = onlineProtocolVersion + 1;
    hello.version = {1, 4, 0};
    // The first step finds the peer and moves to Greeting; the Hello is sent after it and read by
    // the second step.
    host->step(now);
    ASSERT_EQ(host->stage(), MeetingStage::Greeting);
    stranger->send(encodeConnectMessage(hello), Delivery::Reliable);
    host->step(now);
    EXPECT_EQ(host->end(), MeetingEnd::OtherProtocol);
    EXPECT_EQ(versionText(host->otherVersion()), "1.4.0");
    const auto answer = stranger->receive();
    ASSERT_TRUE(answer);
    const auto refusal = decodeConnectMessage(*answer);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, ConnectKind::Refusal);
    EXPECT_EQ(refusal->reason, RefusalReason::OtherProtocol);
    // The refusal carries the host's own version, which is how the refused side can name it.
    EXPECT_EQ(refusal->version, thisGameVersion());

    // And the other way round: a host of another protocol answers our Hello.
    auto otherHost = net.createLink();
    // Another port, because the host above still holds the default one.
    ASSERT_TRUE(otherHost->host(47521));
    MeetingSettings s;
    s.role = OnlineRole::Guest;
    s.hostName = "example.org";
    s.port = 47521;
    PeerConnection guest(net.createLink(), s, now);
    guest.step(now);
    ASSERT_EQ(guest.stage(), MeetingStage::Greeting);
    ASSERT_TRUE(otherHost->receive());  // its Hello
    ConnectMessage no;
    no.kind = ConnectKind::Refusal;
    no.protocol = onlineProtocolVersion + 1;
    no.version = {1, 4, 0};
    otherHost->send(encodeConnectMessage(no), Delivery::Reliable);
    // The close follows the refusal at once. The guest finds both in one step and must report the
    // refusal, not an opponent who left.
    otherHost->close();
    guest.step(now);
    EXPECT_EQ(guest.end(), MeetingEnd::OtherProtocol);
    EXPECT_EQ(versionText(guest.otherVersion()), "1.4.0");
}

TEST_F(Meeting, ASecondGuestIsToldAGameIsRunningAndTheFirstPlaysOn) {
    auto host = make(OnlineRole::Host);
    auto first = make(OnlineRole::Guest);
    ASSERT_TRUE(run({host.get(), first.get()}, [&] { return ready(*host) && ready(*first); }));
    auto second = make(OnlineRole::Guest);
    // The host and first guest keep stepping although they are ready: the host turns newcomers
    // away while its game holds on, and neither may be disturbed by it.
    ASSERT_TRUE(run(
        {host.get(), first.get(), second.get()}, [&] { return ended(*second); }, 50));
    EXPECT_EQ(second->end(), MeetingEnd::GameRunning);
    EXPECT_EQ(host->refusedCount(), 1);
    EXPECT_TRUE(ready(*host));
    EXPECT_TRUE(ready(*first));
    // A second guest while the first is still greeting is told the same.
    auto host2 =
        std::make_unique<PeerConnection>(net.createLink(), settings(OnlineRole::Host, 47522), now);
    auto early =
        std::make_unique<PeerConnection>(net.createLink(), settings(OnlineRole::Guest, 47522), now);
    auto late =
        std::make_unique<PeerConnection>(net.createLink(), settings(OnlineRole::Guest, 47522), now);
    // Both guests step before the host has stepped at all, early ahead of late, so the host meets
    // two newcomers together and must keep the first.
    early->step(now);
    late->step(now);
    ASSERT_TRUE(run(
        {host2.get(), early.get(), late.get()}, [&] { return ended(*late); }, 50));
    EXPECT_EQ(late->end(), MeetingEnd::GameRunning);
}

TEST_F(Meeting, AGuestTriesTenTimesThenGivesUp) {
    net.setAnswering(false);
    net.setAttemptMs(2000);
    auto guest = make(OnlineRole::Guest);
    std::vector<int> attemptsSeen;
    ASSERT_TRUE(run({guest.get()}, [&] {
        // Notes a number only when it changes, so the many frames of one attempt leave a single
        // entry.
        if (attemptsSeen.empty() || attemptsSeen.back() != guest->attempt())
            attemptsSeen.push_back(guest->attempt());
        return ended(*guest);
    }));
    EXPECT_EQ(guest->end(), MeetingEnd::NoAnswer);
    EXPECT_EQ(attemptsSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_GE(now, 10 * 2000);
    // The clock began at 0, so now is the whole time spent. Each of the ten attempts may run a
    // frame over, and one frame more is allowed at the end: 20176 ms.
    EXPECT_LT(now, 10 * (2000 + frameMs) + frameMs);

    // A host that appears between attempts is reached at the next one.
    net.setAnswering(false);
    auto patient = make(OnlineRole::Guest);
    run({patient.get()}, [&] { return patient->attempt() == 3; });
    net.setAnswering(true);
    auto host = make(OnlineRole::Host);
    ASSERT_TRUE(run({host.get(), patient.get()}, [&] { return ready(*patient); }));
    EXPECT_EQ(patient->attempt(), 3);
}

TEST_F(Meeting, NamesNotFoundAndPortsInUseEndAtOnceWithTheLinksReason) {
    net.addUnknownName("nowhere.example");
    auto guest = make(OnlineRole::Guest, -1, "nowhere.example");
    // No step has been made: the failure is known as soon as the connection is built.
    EXPECT_EQ(guest->end(), MeetingEnd::UnknownName);
    EXPECT_NE(guest->problem().find("nowhere.example"), std::string::npos);

    auto host = make(OnlineRole::Host);
    auto again = make(OnlineRole::Host);
    EXPECT_EQ(again->end(), MeetingEnd::PortInUse);
    EXPECT_NE(again->problem().find("47520"), std::string::npos);
    // The failed second host must not take the port from the first or end its wait.
    EXPECT_EQ(host->stage(), MeetingStage::Waiting);

    // A null link gives a meeting that is over from the start, not a crash.
    PeerConnection none(nullptr, MeetingSettings{}, now);
    EXPECT_EQ(none.stage(), MeetingStage::Ended);
}

TEST_F(Meeting, LeavingOrVanishingEndsTheMeetingOnBothSides) {
    struct Case {
        MeetingStage when;
        bool hostLeaves;
    };
    for (const Case c :
         {Case{MeetingStage::Synchronising, true}, Case{MeetingStage::Synchronising, false},
          Case{MeetingStage::Ready, true}, Case{MeetingStage::Ready, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.when)) +
                     (c.hostLeaves ? " host" : " guest"));
        // Each case gets its own network, so no port or leftover message reaches the next one. It
        // is declared before the two connections and so outlives their links.
        LoopbackNetwork fresh{[this] { return now; }};
        auto host =
            std::make_unique<PeerConnection>(fresh.createLink(), settings(OnlineRole::Host), now);
        auto guest =
            std::make_unique<PeerConnection>(fresh.createLink(), settings(OnlineRole::Guest), now);
        ASSERT_TRUE(run({host.get(), guest.get()},
                        [&] { return host->stage() == c.when && guest->stage() == c.when; }));
        PeerConnection& leaver = c.hostLeaves ? *host : *guest;
        PeerConnection& stayer = c.hostLeaves ? *guest : *host;
        // The leaver is not stepped again, so leave() itself must do all that lets the stayer
        // know, and the stayer has five frames to notice.
        leaver.leave();
        EXPECT_EQ(leaver.end(), MeetingEnd::Left);
        ASSERT_TRUE(run(
            {&stayer}, [&] { return ended(stayer); }, 5));
        EXPECT_EQ(stayer.end(), MeetingEnd::OpponentLeft);
    }
}

TEST_F(Meeting, AHostLetsGoOfAPeerThatNeverGreetsAndIgnoresBytesThatAreNotOurs) {
    auto host = make(OnlineRole::Host);
    auto mute = net.createLink();
    mute->connect("h", defaultOnlinePort);
    mute->service(0);
    // These bytes are not a connection message. The host must not take them for a Hello, nor let
    // them end its wait for one.
    mute->send(Bytes{'G', 'E', 'T', ' ', '/'}, Delivery::Reliable);
    const int64_t start = now;
    ASSERT_TRUE(run(
        {host.get()}, [&] { return host->stage() == MeetingStage::Greeting; }, 5));
    // Greeting was awaited first because the host is also Waiting before it meets the peer;
    // without that, this condition could hold at once and prove nothing.
    ASSERT_TRUE(run(
        {host.get()}, [&] { return host->stage() == MeetingStage::Waiting; }, 1000));
    EXPECT_GE(now - start, 5000);
    mute->service(0);
    EXPECT_EQ(mute->state(), LinkState::Closed);
    // The next player is welcome.
    auto guest = make(OnlineRole::Guest);
    EXPECT_TRUE(run({host.get(), guest.get()}, [&] { return ready(*host) && ready(*guest); }));
}

TEST_F(Meeting, EveryWaitHasAnEnd) {
    {
        // The block ends this host before the next one takes the same port.
        auto host = make(OnlineRole::Host);
        // Ten minutes of waiting need 37502 frames, far more than the default of run().
        ASSERT_TRUE(run(
            {host.get()}, [&] { return ended(*host); }, 600000 / frameMs + 2));
        EXPECT_EQ(host->end(), MeetingEnd::NobodyCame);
    }
    {
        // A host that greets but never answers a ping: the guest gives up measuring.
        auto host = net.createLink();
        host->host(defaultOnlinePort);
        auto guest = make(OnlineRole::Guest);
        guest->step(now);
        ASSERT_TRUE(host->receive());
        ConnectMessage welcome;
        welcome.kind = ConnectKind::Welcome;
        welcome.version = thisGameVersion();
        host->send(encodeConnectMessage(welcome), Delivery::Reliable);
        // Taken right after the Welcome is sent. The guest reads it in its next step at this same
        // time, so the ten seconds count from here.
        const int64_t start = now;
        ASSERT_TRUE(run(
            {guest.get()}, [&] { return ended(*guest); }, 1000));
        EXPECT_EQ(guest->end(), MeetingEnd::Lost);
        EXPECT_GE(now - start, 10000);
        EXPECT_LE(now - start, 10000 + 2 * frameMs);
    }
    {
        // A host that never answers the Hello.
        auto host = net.createLink();
        host->host(47530);
        auto guest = std::make_unique<PeerConnection>(net.createLink(),
                                                      settings(OnlineRole::Guest, 47530), now);
        // The link does connect here, but without a Welcome the end is still NoAnswer; Lost, as
        // above, comes once the host has greeted.
        ASSERT_TRUE(run(
            {guest.get()}, [&] { return ended(*guest); }, 1000));
        EXPECT_EQ(guest->end(), MeetingEnd::NoAnswer);
    }
}

}  // namespace
}  // namespace quindle::test
