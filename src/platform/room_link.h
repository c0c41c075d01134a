// Meeting by a room code: the link between two games in two homes, found through a meeting
// server (XMPP for the room, STUN and TURN for the way through the routers). The host makes a
// room named by a fresh code, the guest joins it, the two swap their ICE offers in it, and ICE
// picks the path; from then on the link is ENet over that path, as on a direct link.
// All of it runs inside service(): no thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net_link.h"

namespace quindle {

constexpr uint16_t defaultMeetingPort = 5222;

struct MeetingServer {
    std::string host;    // a name (the server's XMPP domain) or an IPv4 address
    uint16_t port = defaultMeetingPort;
    std::string caFile;  // empty: the system's authorities check the server's certificate
};

struct RoomLinkSettings {
    MeetingServer server;
    // Only relayed candidates are offered and taken: the TURN path is tried whatever the
    // networks would allow (the tests of the relay).
    bool forceRelay = false;
    // Host: a fresh room code each call (the secure random source's); a code whose room
    // already exists is not used.
    std::function<std::string()> newCode;
    // Bounds of the meeting's own waits, in milliseconds.
    int loginMs = 5000;    // reaching the server, TLS, logging in, the relay's credentials
    int roomMs = 5000;     // making or joining the room
    int pathMs = 10000;    // from both offers swapped to ICE connected
};

enum class RoomProblem {
    None,
    NoServer,        // nothing answered at the meeting server's address, or it would not log in
    BadCertificate,  // the server's certificate did not check
    NoSuchCode,      // guest: nobody hosts that code
    GameRunning,     // guest: the room already has its guest
    NoWayThrough,    // ICE found no path (or the relay refused its credentials)
    FriendLeft,      // the other player left the room before the game
};

// The room's side of the link, beside the NetLink it also is. host(port) makes the room (the
// port is not used), connect(code, port) joins one; state() is Listening or Connecting while
// meeting, Failed with problem() when the meeting failed, then the ENet link's.
class RoomLink : public NetLink {
public:
    // Host: the code, once the room is open to a guest; empty before.
    virtual std::string roomCode() const = 0;
    virtual RoomProblem problem() const = 0;
    // Once ICE chose its pair: whether it goes through the relay, and both ends in words
    // ("relay 127.0.0.1:47541 to relay 127.0.0.1:47544").
    virtual bool relayed() const = 0;
    virtual std::string chosenPath() const = 0;
    // The ICE checks are running (both offers are in).
    virtual bool findingPath() const = 0;
    // Messages from the room that were not taken: damaged, oversized, from someone else.
    virtual int droppedMessages() const = 0;
};

// nullptr in a build without online battles.
std::unique_ptr<RoomLink> createRoomLink(const RoomLinkSettings& settings);

// Fills the buffer from the system's secure random source; false when it cannot.
bool secureRandomBytes(uint8_t* bytes, size_t count);

}  // namespace quindle
