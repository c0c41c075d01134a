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
// One step of the test's clock. The frame caps below are counts of these: the 2000 of run() come
// to 32 seconds of meeting time, passed without any real waiting.
constexpr int frameMs = 16;

// For tests that build their connections directly instead of through make(). A port of its own
// keeps a pair apart from another host still open on the same network.
online::MeetingSettings settings(online::OnlineRole role, uint16_t port = defaultOnlinePort) {
    online::MeetingSettings s;
    s.role = role;
    s.hostName = "h";
    s.port = port;
    return s;
}

// The network reads its time through `now`, so moving that one number moves the links and both
// sides together. Each test gets a new fixture, with the clock at 0 and an empty network.
struct Meeting : ::testing::Test {
    int64_t now = 0;
    LoopbackNetwork net{[this] { return now; }};

    // A delayOverride of -1 leaves the delay to what the meeting measures; 0 and above is a wish.
    // The link comes from the fixture's network, so two hosts made here compete for the same port.
    std::unique_ptr<online::PeerConnection> make(online::OnlineRole role, int delayOverride = -1,
                                                 const std::string& name = "192.168.1.20") {
        online::MeetingSettings s;
        s.role = role;
        s.hostName = name;
        s.inputDelay = delayOverride;
        return std::make_unique<online::PeerConnection>(net.createLink(), s, now);
    }

    // Frames of both (or one) until the condition holds; at most `frames` of them.
    bool run(const std::vector<online::PeerConnection*>& sides, const std::function<bool()>& done,
             int frames = 2000) {
        // Every side is stepped at the same `now`, in the order listed, and the condition is
        // looked at only after all of them. A stage that comes and goes within one frame is not
        // seen.
        for (int i = 0; i < frames; ++i) {
            for (online::PeerConnection* side : sides) side->step(now);
            // Returns before the clock moves, so `now` is still the time of the frame that met the
            // condition and can be compared with a start time.
            if (done()) return true;
            now += frameMs;
        }
        // The time has passed all the same: `frames` times 16 ms. A condition that is always false
        // therefore serves to let a while go by.
        return false;
    }

    static bool ready(const online::PeerConnection& c) {
        return c.stage() == online::MeetingStage::Ready;
    }
    static bool ended(const online::PeerConnection& c) {
        return c.stage() == online::MeetingStage::Ended;
    }
};

TEST_F(Meeting, HostAndGuestGreetMeasureAndAgreeOnTheLargerDelay) {
    struct Case {
        int hostWish, guestWish, agreed;
    };
    // Round trips here are a frame or less: chosen alone, the delay is 0.
    const Case cases[] = {{-1, -1, 0}, {2, -1, 2}, {-1, 3, 3}, {1, 2, 2}, {3, 0, 3}};
    // The wishes are tried in both directions, and the larger one wins whichever side holds it. In
    // {3, 0, 3} the 0 is a wish too, and loses to 3. The connections of a case are destroyed at
    // the end of its pass, before the next one hosts on the same port.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hostWish) + " " + std::to_string(c.guestWish));
        auto host = make(online::OnlineRole::Host, c.hostWish);
        // The port is opened while the connection is built: the host is already waiting before its
        // first step.
        EXPECT_EQ(host->stage(), online::MeetingStage::Waiting);
        run(
            {host.get()}, [] { return false; }, 10);  // the host waits a while first
        EXPECT_EQ(host->stage(), online::MeetingStage::Waiting);
        auto guest = make(online::OnlineRole::Guest, c.guestWish);
        EXPECT_EQ(guest->stage(), online::MeetingStage::Connecting);
        EXPECT_EQ(guest->attempt(), 1);
        // Taken after the host's 160 ms alone, so the bound below covers only the meeting itself.
        const int64_t start = now;
        ASSERT_TRUE(run({host.get(), guest.get()}, [&] { return ready(*host) && ready(*guest); }));
        // Eight pings a side at 100 ms: about a second.
        EXPECT_LT(now - start, 2000);
        EXPECT_EQ(host->inputDelay(), c.agreed);
        EXPECT_EQ(guest->inputDelay(), c.agreed);
        EXPECT_EQ(host->otherVersion(), thisGameVersion());
        EXPECT_EQ(guest->otherVersion(), thisGameVersion());
        // Both sides take a turn in each frame, so a pong is read at the latest one frame after
        // its ping went out: 16 ms.
        EXPECT_LE(host->roundTripMs(), frameMs);
        EXPECT_LE(guest->roundTripMs(), frameMs);
        // The round takes the link over, still connected.
        auto link = guest->takeLink();
        ASSERT_TRUE(link);
        EXPECT_EQ(link->state(), LinkState::Connected);
        // Taking the link hands over its ownership, so a second call has nothing left to give.
        EXPECT_EQ(guest->takeLink(), nullptr);
    }
}

// The host starts the round as soon as it is ready, so its start can arrive right behind its
// Ready, in the guest's same frame; whichever side was ready first, the start stays on the
// link for the guest's round and nothing of the round is read by the meeting.
TEST_F(Meeting, TheRoundsFirstMessageRightBehindTheHostsReadyIsLeftForTheRound) {
    struct Case {
        int hostPings, guestPings;  // pings each side waits for before saying it is ready
    };
    // 8 and 1 lets the guest finish its pings first, 1 and 8 the host, and 8 and 8 gives neither a
    // head start. Each order puts the host's start at a different point of the guest's meeting.
    for (const Case c : {Case{8, 1}, Case{1, 8}, Case{8, 8}}) {
        SCOPED_TRACE(std::to_string(c.hostPings) + " " + std::to_string(c.guestPings));
        // A network for each case, so no message or open port of one case reaches the next.
        LoopbackNetwork fresh{[this] { return now; }};
        online::MeetingLimits hostLimits, guestLimits;
        hostLimits.pingsWanted = c.hostPings;
        guestLimits.pingsWanted = c.guestPings;
        online::PeerConnection host(fresh.createLink(), settings(online::OnlineRole::Host), now,
                                    hostLimits);
        online::PeerConnection guest(fresh.createLink(), settings(online::OnlineRole::Guest), now,
                                     guestLimits);
        std::unique_ptr<NetLink> hostLink;
        online::ConnectMessage start;
        start.kind = online::ConnectKind::RoundStart;
        start.seed = 12345;
        start.parity = 1;
        // Written out instead of calling run(), because the host has to send between its own step
        // and the guest's. It ends once the host's link is taken and the guest is ready, or after
        // 500 frames, which is 8 seconds.
        for (int frame = 0; frame < 500 && !(hostLink && ready(guest)); ++frame) {
            // This goes on after the host's link has been taken, until the guest is ready too, so
            // step() must cope with a connection that no longer has its link.
            host.step(now);
            if (!hostLink && ready(host)) {
                hostLink = host.takeLink();
                // Sent with the clock unmoved since host.step(), so whatever that step sent and
                // this start both lie on the link when the guest is next stepped.
                hostLink->send(online::encodeConnectMessage(start), Delivery::Reliable);
                hostLink->send(Bytes{1, 2, 3}, Delivery::Unreliable);  // a round message
            }
            guest.step(now);
            now += frameMs;
        }
        ASSERT_TRUE(hostLink);
        ASSERT_TRUE(ready(guest));
        auto guestLink = guest.takeLink();
        std::optional<online::ConnectMessage> got;
        bool roundMessage = false;
        // Reads until the link is empty, at most 50 messages. Other messages of the meeting may
        // lie among them, so only the presence of the two is asked for, not their place.
        for (int i = 0; i < 50; ++i) {
            const auto bytes = guestLink->receive();
            if (!bytes) break;
            const auto m = online::decodeConnectMessage(*bytes);
            if (m && m->kind == online::ConnectKind::RoundStart) got = m;
            // What does not decode as a connect message counts as the round's. The last such
            // message decides, so a different one after 1 2 3 would fail the test.
            if (!m) roundMessage = *bytes == Bytes{1, 2, 3};
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->seed, 12345u);
        EXPECT_EQ(got->parity, 1);
        EXPECT_TRUE(roundMessage);
    }
}

TEST_F(Meeting, AGuestOfAnotherProtocolIsRefusedAndBothSidesNameTheOthersVersion) {
    auto host = make(online::OnlineRole::Host);
    // A bare link in place of a PeerConnection, so the test can write the Hello itself and read
    // the host's answer byte for byte.
    auto stranger = net.createLink();
    stranger->connect("192.168.1.20", defaultOnlinePort);
    stranger->service(0);
    online::ConnectMessage hello;
    hello.kind = online::ConnectKind::Hello;
    hello.protocol = online::onlineProtocolVersion + 1;
    hello.version = {1, 4, 0};
    // The host has to notice the connection first: this step takes it to Greeting, and the Hello
    // is read in the next one.
    host->step(now);
    ASSERT_EQ(host->stage(), online::MeetingStage::Greeting);
    stranger->send(online::encodeConnectMessage(hello), Delivery::Reliable);
    host->step(now);
    // The connection itself ends on a refusal. That a host goes on waiting for the next player is
    // the work of the screens above it.
    EXPECT_EQ(host->end(), online::MeetingEnd::OtherProtocol);
    EXPECT_EQ(versionText(host->otherVersion()), "1.4.0");
    const auto answer = stranger->receive();
    ASSERT_TRUE(answer);
    const auto refusal = online::decodeConnectMessage(*answer);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, online::ConnectKind::Refusal);
    EXPECT_EQ(refusal->reason, online::RefusalReason::OtherProtocol);
    // The refusal carries the host's own version, which is how the refused side can name it.
    EXPECT_EQ(refusal->version, thisGameVersion());

    // And the other way round: a host of another protocol answers our Hello.
    auto otherHost = net.createLink();
    // A second port, since the host above still holds the default one.
    ASSERT_TRUE(otherHost->host(47521));
    online::MeetingSettings s;
    s.role = online::OnlineRole::Guest;
    s.hostName = "example.org";
    s.port = 47521;
    online::PeerConnection guest(net.createLink(), s, now);
    guest.step(now);
    ASSERT_EQ(guest.stage(), online::MeetingStage::Greeting);
    ASSERT_TRUE(otherHost->receive());  // its Hello
    online::ConnectMessage no;
    no.kind = online::ConnectKind::Refusal;
    no.protocol = online::onlineProtocolVersion + 1;
    no.version = {1, 4, 0};
    otherHost->send(online::encodeConnectMessage(no), Delivery::Reliable);
    // Closed right behind the refusal, before the guest has read it. The guest must still take the
    // waiting message first, or it would report a closed link instead of the other version.
    otherHost->close();
    guest.step(now);
    EXPECT_EQ(guest.end(), online::MeetingEnd::OtherProtocol);
    EXPECT_EQ(versionText(guest.otherVersion()), "1.4.0");
}

// Two whole meetings, one side saying it is another version of another protocol: whichever
// side that is, both end the meeting naming the other's version.
TEST_F(Meeting, AMeetingOfTwoVersionsEndsOnBothSidesNamingTheOthers) {
    for (const bool otherHosts : {true, false}) {
        SCOPED_TRACE(otherHosts ? "the other version hosts" : "the other version joins");
        LoopbackNetwork fresh{[this] { return now; }};
        online::MeetingSettings hostSettings = settings(online::OnlineRole::Host);
        online::MeetingSettings guestSettings = settings(online::OnlineRole::Guest);
        // A reference, so the changed protocol and version land in the settings of whichever side
        // is the other one in this pass.
        online::MeetingSettings& other = otherHosts ? hostSettings : guestSettings;
        other.protocol = static_cast<uint16_t>(online::onlineProtocolVersion + 1);
        other.version = {12, 34, 5};
        online::PeerConnection host(fresh.createLink(), hostSettings, now);
        online::PeerConnection guest(fresh.createLink(), guestSettings, now);
        ASSERT_TRUE(run(
            {&host, &guest}, [&] { return ended(host) && ended(guest); }, 100));
        EXPECT_EQ(host.end(), online::MeetingEnd::OtherProtocol);
        EXPECT_EQ(guest.end(), online::MeetingEnd::OtherProtocol);
        const online::PeerConnection& ours = otherHosts ? guest : host;
        const online::PeerConnection& theirs = otherHosts ? host : guest;
        EXPECT_EQ(versionText(ours.otherVersion()), "12.34.5");
        EXPECT_EQ(theirs.otherVersion(), thisGameVersion());
    }
}

TEST(GameVersionText, ReadsThreeNumbersOfAByteBetweenFullStopsAndNothingElse) {
    struct Case {
        const char* text;
        bool read;
        GameVersion version;
    };
    // Each refused text breaks one rule: 256 does not fit a byte, 1..0 has an empty number, 1.4.0.
    // goes on after the third, and 0001 has too many digits although its value is 1.
    const Case cases[] = {
        {"1.4.0", true, {1, 4, 0}},
        {"12.34.5", true, {12, 34, 5}},
        {"255.0.255", true, {255, 0, 255}},
        {"256.0.0", false, {}},
        {"1.4", false, {}},
        {"1.4.0.", false, {}},
        {"1..0", false, {}},
        {"", false, {}},
        {"1.4.0x", false, {}},
        {"0001.0.0", false, {}},
        {"-1.0.0", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = versionFromText(c.text);
        ASSERT_EQ(read.has_value(), c.read);
        // The version of a refused case is only a filler and is not compared.
        if (read) {
            EXPECT_EQ(*read, c.version);
        }
    }
}

TEST_F(Meeting, ASecondGuestIsToldAGameIsRunningAndTheFirstPlaysOn) {
    auto host = make(online::OnlineRole::Host);
    auto first = make(online::OnlineRole::Guest);
    ASSERT_TRUE(run({host.get(), first.get()}, [&] { return ready(*host) && ready(*first); }));
    auto second = make(online::OnlineRole::Guest);
    // The host is stepped on although it is ready: as long as its link has not been taken, it is
    // the host's step that turns latecomers away.
    ASSERT_TRUE(run(
        {host.get(), first.get(), second.get()}, [&] { return ended(*second); }, 50));
    EXPECT_EQ(second->end(), online::MeetingEnd::GameRunning);
    EXPECT_EQ(host->refusedCount(), 1);
    EXPECT_TRUE(ready(*host));
    EXPECT_TRUE(ready(*first));
    // A second guest while the first is still greeting is told the same.
    auto host2 = std::make_unique<online::PeerConnection>(
        net.createLink(), settings(online::OnlineRole::Host, 47522), now);
    auto early = std::make_unique<online::PeerConnection>(
        net.createLink(), settings(online::OnlineRole::Guest, 47522), now);
    auto late = std::make_unique<online::PeerConnection>(
        net.createLink(), settings(online::OnlineRole::Guest, 47522), now);
    // The early guest is built, stepped and listed before the late one, so it comes first by every
    // order the host could meet them in.
    early->step(now);
    late->step(now);
    ASSERT_TRUE(run(
        {host2.get(), early.get(), late.get()}, [&] { return ended(*late); }, 50));
    EXPECT_EQ(late->end(), online::MeetingEnd::GameRunning);
}

TEST_F(Meeting, AGuestTriesTenTimesThenGivesUp) {
    net.setAnswering(false);
    net.setAttemptMs(2000);
    auto guest = make(online::OnlineRole::Guest);
    std::vector<int> attemptsSeen;
    ASSERT_TRUE(run({guest.get()}, [&] {
        // Asked after every step, this notes an attempt only when its number changes, so the list
        // shows that none is skipped or repeated.
        if (attemptsSeen.empty() || attemptsSeen.back() != guest->attempt())
            attemptsSeen.push_back(guest->attempt());
        return ended(*guest);
    }));
    EXPECT_EQ(guest->end(), online::MeetingEnd::NoAnswer);
    EXPECT_EQ(attemptsSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The clock began at 0, so `now` is the whole time spent: at least 20000 ms. Each attempt may
    // be seen to end up to a frame late, which allows 20176.
    EXPECT_GE(now, 10 * 2000);
    EXPECT_LT(now, 10 * (2000 + frameMs) + frameMs);

    // A host that appears between attempts is reached at the next one.
    net.setAnswering(false);
    auto patient = make(online::OnlineRole::Guest);
    // Stops in the frame that begins the third attempt. The host opens at that same moment, so
    // this attempt, and not a fourth, must reach it.
    run({patient.get()}, [&] { return patient->attempt() == 3; });
    net.setAnswering(true);
    auto host = make(online::OnlineRole::Host);
    ASSERT_TRUE(run({host.get(), patient.get()}, [&] { return ready(*patient); }));
    EXPECT_EQ(patient->attempt(), 3);
}

TEST_F(Meeting, NamesNotFoundAndPortsInUseEndAtOnceWithTheLinksReason) {
    net.addUnknownName("nowhere.example");
    auto guest = make(online::OnlineRole::Guest, -1, "nowhere.example");
    // No step has been taken: a failure to connect or to open the port is known as soon as the
    // connection is built.
    EXPECT_EQ(guest->end(), online::MeetingEnd::UnknownName);
    EXPECT_NE(guest->problem().find("nowhere.example"), std::string::npos);

    auto host = make(online::OnlineRole::Host);
    auto again = make(online::OnlineRole::Host);
    EXPECT_EQ(again->end(), online::MeetingEnd::PortInUse);
    EXPECT_NE(again->problem().find("47520"), std::string::npos);
    // The failed second host leaves the first one undisturbed on its port.
    EXPECT_EQ(host->stage(), online::MeetingStage::Waiting);

    // Without a link there is nothing to meet over: the connection starts out ended.
    online::PeerConnection none(nullptr, online::MeetingSettings{}, now);
    EXPECT_EQ(none.stage(), online::MeetingStage::Ended);
}

TEST_F(Meeting, LeavingOrVanishingEndsTheMeetingOnBothSides) {
    struct Case {
        online::MeetingStage when;
        bool hostLeaves;
    };
    for (const Case c :
         {Case{online::MeetingStage::Synchronising, true},
          Case{online::MeetingStage::Synchronising, false}, Case{online::MeetingStage::Ready, true},
          Case{online::MeetingStage::Ready, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.when)) +
                     (c.hostLeaves ? " host" : " guest"));
        LoopbackNetwork fresh{[this] { return now; }};
        auto host = std::make_unique<online::PeerConnection>(
            fresh.createLink(), settings(online::OnlineRole::Host), now);
        auto guest = std::make_unique<online::PeerConnection>(
            fresh.createLink(), settings(online::OnlineRole::Guest), now);
        // Both sides must be in the stage at the end of the same frame, so the leaving starts from
        // a state they share.
        ASSERT_TRUE(run({host.get(), guest.get()},
                        [&] { return host->stage() == c.when && guest->stage() == c.when; }));
        online::PeerConnection& leaver = c.hostLeaves ? *host : *guest;
        online::PeerConnection& stayer = c.hostLeaves ? *guest : *host;
        // The leaver is not stepped again after this, so leave() alone has to let the other side
        // know, which then has five frames, 80 ms, to notice.
        leaver.leave();
        EXPECT_EQ(leaver.end(), online::MeetingEnd::Left);
        ASSERT_TRUE(run(
            {&stayer}, [&] { return ended(stayer); }, 5));
        EXPECT_EQ(stayer.end(), online::MeetingEnd::OpponentLeft);
    }
}

TEST_F(Meeting, AHostLetsGoOfAPeerThatNeverGreetsAndIgnoresBytesThatAreNotOurs) {
    auto host = make(online::OnlineRole::Host);
    auto mute = net.createLink();
    mute->connect("h", defaultOnlinePort);
    mute->service(0);
    // Bytes that are no connect message. They must neither end the host's meeting nor count as a
    // greeting, so the host's time limit still runs out.
    mute->send(Bytes{'G', 'E', 'T', ' ', '/'}, Delivery::Reliable);
    const int64_t start = now;
    ASSERT_TRUE(run(
        {host.get()}, [&] { return host->stage() == online::MeetingStage::Greeting; }, 5));
    ASSERT_TRUE(run(
        {host.get()}, [&] { return host->stage() == online::MeetingStage::Waiting; }, 1000));
    // The peer gets five seconds to greet. Then the host drops it and returns to Waiting instead
    // of ending, so one silent peer does not use up the meeting.
    EXPECT_GE(now - start, 5000);
    mute->service(0);
    EXPECT_EQ(mute->state(), LinkState::Closed);
    // The next player is welcome.
    auto guest = make(online::OnlineRole::Guest);
    EXPECT_TRUE(run({host.get(), guest.get()}, [&] { return ready(*host) && ready(*guest); }));
}

TEST_F(Meeting, EveryWaitHasAnEnd) {
    {
        auto host = make(online::OnlineRole::Host);
        // Ten minutes of waiting are 37500 frames of 16 ms. The first step is at 0, so the step at
        // 600000 ms is number 37501, and the cap leaves one to spare.
        ASSERT_TRUE(run(
            {host.get()}, [&] { return ended(*host); }, 600000 / frameMs + 2));
        EXPECT_EQ(host->end(), online::MeetingEnd::NobodyCame);
    }
    {
        // A host that greets but never answers a ping: the guest gives up measuring.
        auto host = net.createLink();
        host->host(defaultOnlinePort);
        auto guest = make(online::OnlineRole::Guest);
        guest->step(now);
        // Takes the guest's Hello off the link, which shows that the guest is greeting before the
        // Welcome is sent.
        ASSERT_TRUE(host->receive());
        online::ConnectMessage welcome;
        welcome.kind = online::ConnectKind::Welcome;
        welcome.version = thisGameVersion();
        host->send(online::encodeConnectMessage(welcome), Delivery::Reliable);
        const int64_t start = now;
        ASSERT_TRUE(run(
            {guest.get()}, [&] { return ended(*guest); }, 1000));
        EXPECT_EQ(guest->end(), online::MeetingEnd::Lost);
        // Ten seconds from the Welcome, with two frames allowed for noticing. Having been greeted,
        // the guest ends with Lost and not with NoAnswer.
        EXPECT_GE(now - start, 10000);
        EXPECT_LE(now - start, 10000 + 2 * frameMs);
    }
    {
        // A host that never answers the Hello.
        auto host = net.createLink();
        // The link accepts the guest but nothing ever reads or answers, so to the player it ends
        // like a host that could not be reached.
        host->host(47530);
        auto guest = std::make_unique<online::PeerConnection>(
            net.createLink(), settings(online::OnlineRole::Guest, 47530), now);
        ASSERT_TRUE(run(
            {guest.get()}, [&] { return ended(*guest); }, 1000));
        EXPECT_EQ(guest->end(), online::MeetingEnd::NoAnswer);
    }
}

}  // namespace
}  // namespace quindle::test
