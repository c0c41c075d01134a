// The network link: the real one over UDP on this machine's loopback, and the in-memory one of
// tests, held to the same contract. Every wait is bounded in time.
#include "platform/net_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/loopback_link.h"
#include "platform/net_link_udp.h"

namespace quindle::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The real link is there only in a build with online battles.
#if QUINDLE_ONLINE

// Services the links until the condition holds or the time is up.
bool serviceUntil(const std::vector<NetLink*>& links, const std::function<bool()>& done,
                  int limitMs = 5000) {
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (Clock::now() < until) {
        for (NetLink* link : links) link->service(1);
        if (done()) return true;
    }
    return false;
}

// Another test (or program) may hold a port: a free one is picked at random.
uint16_t hostOnFreePort(NetLink& link) {
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto port = static_cast<uint16_t>(40000 + pick() % 20000);
        if (link.host(port)) return port;
    }
    ADD_FAILURE() << "no free UDP port: " << link.lastError();
    return 0;
}

// Short timings, so a link that stops answering is noticed within the test's time.
const UdpLinkTimings quick{500, 1500};

struct Pair {
    std::unique_ptr<NetLink> host, guest;
    uint16_t port = 0;
};

Pair connectedPair() {
    Pair p{createUdpLink(quick), createUdpLink(quick)};
    p.port = hostOnFreePort(*p.host);
    EXPECT_EQ(p.host->state(), LinkState::Listening);
    EXPECT_TRUE(p.guest->connect("127.0.0.1", p.port));
    EXPECT_TRUE(serviceUntil({p.host.get(), p.guest.get()},
                             [&] {
                                 return p.host->state() == LinkState::Connected &&
                                        p.guest->state() == LinkState::Connected;
                             }))
        << "host " << static_cast<int>(p.host->state()) << " guest "
        << static_cast<int>(p.guest->state());
    return p;
}

TEST(UdpLink, CarriesReliableAndUnreliableMessagesBothWaysInOrder) {
    Pair p = connectedPair();
    ASSERT_EQ(p.guest->state(), LinkState::Connected);

    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(p.guest->send(bytesOf("guest " + std::to_string(i)), Delivery::Reliable));
        ASSERT_TRUE(p.host->send(bytesOf("host " + std::to_string(i)),
                                 i % 2 ? Delivery::Unreliable : Delivery::Reliable));
    }
    std::vector<std::string> atHost, atGuest;
    serviceUntil({p.host.get(), p.guest.get()}, [&] {
        while (auto m = p.host->receive()) atHost.emplace_back(m->begin(), m->end());
        while (auto m = p.guest->receive()) atGuest.emplace_back(m->begin(), m->end());
        return atHost.size() == 20 && atGuest.size() == 20;
    });
    ASSERT_EQ(atHost.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(atHost[i], "guest " + std::to_string(i));
    // Loopback loses nothing; unreliable messages never overtake each other.
    ASSERT_EQ(atGuest.size(), 20u);
    std::vector<std::string> unreliable, reliable;
    for (const std::string& m : atGuest) {
        const int n = std::stoi(m.substr(5));
        (n % 2 ? unreliable : reliable).push_back(m);
    }
    for (size_t i = 0; i < reliable.size(); ++i) {
        EXPECT_EQ(reliable[i], "host " + std::to_string(2 * i));
        EXPECT_EQ(unreliable[i], "host " + std::to_string(2 * i + 1));
    }
    // An empty message and one too large for the game's messages.
    EXPECT_TRUE(p.host->send({}, Delivery::Reliable));
    EXPECT_FALSE(p.host->send(Bytes(5000, 7), Delivery::Reliable));
}

TEST(UdpLink, ReportsTheRoundTripOnceMessagesHaveBeenAnswered) {
    Pair p = connectedPair();
    ASSERT_EQ(p.host->state(), LinkState::Connected);
    // Reliable messages are acknowledged; every acknowledgement refines the estimate.
    for (int i = 0; i < 100; ++i) {
        p.guest->send(bytesOf("x"), Delivery::Reliable);
        p.host->send(bytesOf("y"), Delivery::Reliable);
        serviceUntil(
            {p.host.get(), p.guest.get()}, [] { return false; }, 5);
    }
    const int host = p.host->roundTripMs(), guest = p.guest->roundTripMs();
    // ENet starts from a guess of 500 ms; on loopback it falls well below that.
    EXPECT_GT(host, 0);
    EXPECT_LT(host, 250);
    EXPECT_GT(guest, 0);
    EXPECT_LT(guest, 250);
}

TEST(UdpLink, EitherSideNoticesTheOtherLeavingOrFallingSilent) {
    {
        Pair p = connectedPair();
        ASSERT_EQ(p.guest->state(), LinkState::Connected);
        const auto start = Clock::now();
        p.guest->close();
        EXPECT_EQ(p.guest->state(), LinkState::Closed);
        EXPECT_TRUE(serviceUntil(
            {p.host.get()}, [&] { return p.host->state() == LinkState::Closed; }, 3000));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));  // told, not timed out
        EXPECT_FALSE(p.host->send(bytesOf("late"), Delivery::Reliable));
        // The host lets the player go and waits for the next.
        p.host->dropPeer();
        EXPECT_EQ(p.host->state(), LinkState::Listening);
        auto next = createUdpLink(quick);
        next->connect("127.0.0.1", p.port);
        EXPECT_TRUE(serviceUntil({p.host.get(), next.get()}, [&] {
            return p.host->state() == LinkState::Connected && next->state() == LinkState::Connected;
        }));
    }
    {
        // A guest whose program vanished says nothing: the host notices the silence.
        Pair p = connectedPair();
        ASSERT_EQ(p.host->state(), LinkState::Connected);
        const auto start = Clock::now();
        EXPECT_TRUE(serviceUntil(
            {p.host.get()}, [&] { return p.host->state() == LinkState::Closed; }, 6000));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
    }
}

// A host refuses a guest and closes at once: the guest must read why before it sees the link
// closed. The guest looks only once the host has begun to close, as a busy game does.
TEST(UdpLink, WhatWasSentLastArrivesBeforeTheGoodbye) {
    Pair p = connectedPair();
    ASSERT_EQ(p.guest->state(), LinkState::Connected);
    std::vector<std::string> told;
    std::thread guest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until && p.guest->state() != LinkState::Closed) {
            p.guest->service(1);
            while (auto m = p.guest->receive()) told.emplace_back(m->begin(), m->end());
        }
        while (auto m = p.guest->receive()) told.emplace_back(m->begin(), m->end());
    });
    const auto start = Clock::now();
    ASSERT_TRUE(p.host->send(bytesOf("why not"), Delivery::Reliable));
    p.host->close();
    guest.join();
    EXPECT_EQ(told, std::vector<std::string>{"why not"});
    EXPECT_EQ(p.guest->state(), LinkState::Closed);
    // Told, not timed out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(UdpLink, AHostTakesOnePlayerAndTellsAnotherWhyNot) {
    Pair p = connectedPair();
    ASSERT_EQ(p.host->state(), LinkState::Connected);
    p.host->setRefusal(bytesOf("busy"));
    auto second = createUdpLink(quick);
    second->connect("127.0.0.1", p.port);
    std::vector<std::string> told;
    EXPECT_TRUE(serviceUntil({p.host.get(), p.guest.get(), second.get()}, [&] {
        while (auto m = second->receive()) told.emplace_back(m->begin(), m->end());
        return second->state() == LinkState::Closed;
    }));
    EXPECT_EQ(told, std::vector<std::string>{"busy"});
    EXPECT_EQ(p.host->refusedCount(), 1);
    // The first player is still there.
    EXPECT_EQ(p.host->state(), LinkState::Connected);
    p.guest->send(bytesOf("still here"), Delivery::Reliable);
    std::optional<Bytes> got;
    serviceUntil({p.host.get(), p.guest.get()},
                 [&] { return (got = p.host->receive()).has_value(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got->begin(), got->end()), "still here");

    // Without refusal bytes, another player is let go at once.
    p.host->setRefusal({});
    auto third = createUdpLink(quick);
    third->connect("127.0.0.1", p.port);
    EXPECT_TRUE(serviceUntil({p.host.get(), p.guest.get(), third.get()},
                             [&] { return third->state() == LinkState::Closed; }));
    EXPECT_FALSE(third->receive());
    EXPECT_EQ(p.host->refusedCount(), 2);
}

TEST(UdpLink, AnAttemptNobodyAnswersEndsAndABadNameOrPortFails) {
    auto guest = createUdpLink(quick);
    // A port nobody listens on: the attempt ends within its time.
    auto probe = createUdpLink(quick);
    const uint16_t port = hostOnFreePort(*probe);
    probe->close();
    const auto start = Clock::now();
    ASSERT_TRUE(guest->connect("127.0.0.1", port));
    EXPECT_EQ(guest->state(), LinkState::Connecting);
    EXPECT_TRUE(serviceUntil({guest.get()}, [&] { return guest->state() == LinkState::Closed; }));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));

    // A name that cannot be: looked up beside the game, then the link fails and says why.
    auto named = createUdpLink(quick);
    ASSERT_TRUE(named->connect("no-such-host.invalid", 47520));
    EXPECT_TRUE(serviceUntil(
        {named.get()}, [&] { return named->state() == LinkState::Failed; }, 10000));
    EXPECT_NE(named->lastError().find("no-such-host.invalid"), std::string::npos);

    // "localhost" is a name too, and reaches a host here.
    auto host = createUdpLink(quick);
    const uint16_t hostPort = hostOnFreePort(*host);
    auto local = createUdpLink(quick);
    ASSERT_TRUE(local->connect("localhost", hostPort));
    EXPECT_TRUE(serviceUntil(
        {host.get(), local.get()}, [&] { return local->state() == LinkState::Connected; }, 10000));

    // A port already taken cannot be hosted again.
    auto twice = createUdpLink(quick);
    EXPECT_FALSE(twice->host(hostPort));
    EXPECT_EQ(twice->state(), LinkState::Failed);
    EXPECT_NE(twice->lastError().find(std::to_string(hostPort)), std::string::npos);
}

#endif

// The in-memory link behaves as the real one does in the cases the screens meet.
TEST(LoopbackLink, HoldsToTheSameContract) {
    int64_t now = 0;
    LoopbackNetwork net([&] { return now; });
    net.setRoundTripMs(42);
    auto host = net.createLink();
    auto guest = net.createLink();
    ASSERT_TRUE(host->host(47520));
    EXPECT_FALSE(net.createLink()->host(47520));
    ASSERT_TRUE(guest->connect("192.168.1.20", 47520));
    guest->service(0);
    host->service(0);
    ASSERT_EQ(guest->state(), LinkState::Connected);
    ASSERT_EQ(host->state(), LinkState::Connected);
    EXPECT_EQ(guest->roundTripMs(), 42);

    guest->send(bytesOf("a"), Delivery::Reliable);
    guest->send(bytesOf("b"), Delivery::Unreliable);
    EXPECT_EQ(host->receive(), bytesOf("a"));
    EXPECT_EQ(host->receive(), bytesOf("b"));
    EXPECT_FALSE(host->receive());
    EXPECT_EQ(net.reliableSent(), 1);
    EXPECT_EQ(net.unreliableSent(), 1);

    host->setRefusal(bytesOf("busy"));
    auto second = net.createLink();
    second->connect("somewhere", 47520);
    second->service(0);
    EXPECT_EQ(second->receive(), bytesOf("busy"));
    second->service(0);
    EXPECT_EQ(second->state(), LinkState::Closed);
    EXPECT_EQ(host->refusedCount(), 1);

    // What was sent before leaving still arrives; then the other side is closed.
    host->send(bytesOf("bye"), Delivery::Reliable);
    host->close();
    guest->service(0);
    EXPECT_EQ(guest->state(), LinkState::Connected);
    EXPECT_EQ(guest->receive(), bytesOf("bye"));
    guest->service(0);
    EXPECT_EQ(guest->state(), LinkState::Closed);

    // Nobody answering: the attempt ends after its time on the given clock.
    net.setAnswering(false);
    net.setAttemptMs(2000);
    auto lonely = net.createLink();
    lonely->connect("10.0.0.1", 47520);
    now = 1999;
    lonely->service(0);
    EXPECT_EQ(lonely->state(), LinkState::Connecting);
    now = 2000;
    lonely->service(0);
    EXPECT_EQ(lonely->state(), LinkState::Closed);

    net.addUnknownName("nowhere");
    EXPECT_FALSE(net.createLink()->connect("nowhere", 47520));
}

}  // namespace
}  // namespace quindle::test
