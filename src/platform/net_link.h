// The network contract of online battles: one link between two machines over UDP, as the game
// sees it. The real link (ENet) lives in net_link_enet.cpp; an in-memory one for tests in
// loopback_link.h. Addresses are IPv4 only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quindle {

constexpr uint16_t defaultOnlinePort = 47520;

enum class LinkState {
    Idle,        // neither hosting nor connecting
    Resolving,   // connect: looking up the host's name
    Listening,   // host: waiting for a player
    Connecting,  // connect: waiting for the other side to answer
    Connected,   // one peer on the other side; messages flow
    Closed,      // the other side left, did not answer, or close() was called
    Failed,      // the port could not be opened or the name not found (lastError says why)
};

// Reliable messages arrive once, in the order sent; unreliable ones may be lost, and arrive at
// most once, never out of order (a late one is dropped).
enum class Delivery { Reliable, Unreliable };

class NetLink {
public:
    virtual ~NetLink() = default;

    // Waits for one player on the UDP port, on every interface. False (state Failed) when the
    // port cannot be opened.
    virtual bool host(uint16_t port) = 0;
    // Starts connecting to a name or IPv4 address; returns at once. A name is looked up beside
    // the game, so the screens stay live while it is.
    virtual bool connect(const std::string& hostName, uint16_t port) = 0;

    // Does the network work that fell due: takes in datagrams, answers, sends again what was
    // not acknowledged, notices a peer that went away. Waits at most waitMs for traffic. The
    // game calls it every frame or tick.
    virtual void service(int waitMs) = 0;
    // service really waits for traffic on the network: a driver may sleep in it. A link that
    // returns at once (the in-memory one of the tests, on their clock) says false.
    virtual bool serviceWaits() const { return false; }

    // False when there is no connected peer or the bytes could not be queued.
    virtual bool send(const std::vector<uint8_t>& bytes, Delivery delivery) = 0;
    // The oldest message received and not taken yet, from the connected peer only.
    virtual std::optional<std::vector<uint8_t>> receive() = 0;

    virtual LinkState state() const = 0;
    // The transport's smoothed round trip to the peer, in milliseconds (0 before it knows).
    virtual int roundTripMs() const = 0;

    // A host takes one player. Any other that connects while one is there is sent these bytes
    // (reliably) and then let go; without them it is let go at once.
    virtual void setRefusal(std::vector<uint8_t> bytes) = 0;
    // How many players were refused so.
    virtual int refusedCount() const = 0;
    // Host: lets the current peer go and waits for the next. Connect: the same as close().
    virtual void dropPeer() = 0;

    // Tells the peer goodbye (sent at once, at most a short wait for it to leave) and closes.
    virtual void close() = 0;
    virtual std::string lastError() const = 0;
};

// The real link over UDP; nullptr in a build without online battles.
std::unique_ptr<NetLink> createUdpLink();

}  // namespace quindle
