// Two games meeting before an online round: the host waits for a player, the guest tries to
// reach the host, they greet each other (protocol and versions), measure the round trip and
// agree on the input delay. Every stage has an end in time. Draws nothing: the connection
// screens show its stage.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "online/handshake.h"
#include "platform/net_link.h"
#include "platform/room_link.h"

namespace quindle::online {

enum class OnlineRole { Host, Guest };

enum class MeetingStage {
    Waiting,        // host: for a player
    Connecting,     // guest: an attempt to reach the host (attempt() says which)
    Greeting,       // Hello sent or awaited, the answer not yet in
    Synchronising,  // measuring the round trip
    Ready,          // both sides agreed; the link is the round's to take
    Ended,          // see end()
};

enum class MeetingEnd {
    None,
    Left,           // this player pressed Esc
    OtherProtocol,  // the other side's game speaks another protocol (otherVersion names it)
    GameRunning,    // the host already has a player
    NoAnswer,       // no host answered any attempt, or it never answered the greeting
    UnknownName,    // the host's name could not be looked up
    PortInUse,      // the host's port could not be opened
    OpponentLeft,   // the other side closed the link after the greeting
    Lost,           // the other side fell silent
    NobodyCame,     // a host waited its longest for a player
    // Meeting by a room code:
    NoMeetingServer,  // the meeting server did not answer or let us in (problem() says more)
    BadCertificate,   // its certificate did not check
    NoSuchCode,       // nobody hosts the code given
    NoWayThrough,     // no path between the two networks, not even through the relay
    FriendLeft,       // the other player left the room before the game
};

struct MeetingSettings {
    OnlineRole role = OnlineRole::Host;
    std::string hostName;  // guest: the host's address, or the room code when meeting by one
    std::string meetingServer;  // when meeting by a room code: the server's name, for the screens
    uint16_t port = defaultOnlinePort;
    int inputDelay = -1;  // --delay: 0..3, or -1 to choose from the round trip
    // Who this game says it is. Another protocol and version only for the tests of the real
    // game, which meet a game that is not of their own version.
    uint16_t protocol = onlineProtocolVersion;
    GameVersion version = thisGameVersion();
};

// Bounds of every wait, in milliseconds.
struct MeetingLimits {
    int attempts = 10;            // guest: attempts to reach the host
    int attemptMs = 2000;         // guest: each attempt lasts this long at most
    int greetingMs = 5000;        // the answer to a Hello, or the Hello after connecting
    int synchroniseMs = 10000;    // measuring and agreeing
    int64_t hostWaitMs = 600000;  // a host waits ten minutes for a player
    int pingEveryMs = 100;
    int pingsWanted = 8;
};

class PeerConnection {
public:
    // A RoomLink meets by a room code on a meeting server: the host makes the room, the guest
    // joins the room of settings.hostName. After the meeting, everything is as on a direct link.
    PeerConnection(std::unique_ptr<NetLink> link, const MeetingSettings& settings, int64_t nowMs,
                   const MeetingLimits& limits = {});
    ~PeerConnection();

    // One frame's work: the link serviced, messages read and answered, the stage moved on.
    void step(int64_t nowMs);
    // Esc: the other side is told goodbye.
    void leave();

    MeetingStage stage() const { return stage_; }
    MeetingEnd end() const { return end_; }
    OnlineRole role() const { return settings_.role; }
    const MeetingSettings& settings() const { return settings_; }
    int attempt() const { return attempt_; }
    int attempts() const { return limits_.attempts; }
    // The median of the round trips measured so far by pings; 0 before the first came back.
    int roundTripMs() const;
    GameVersion otherVersion() const { return otherVersion_; }
    // Agreed once Ready: the larger of the two sides' choices.
    int inputDelay() const { return agreedDelay_; }
    // What the link said when it failed (a name not found, a port in use).
    const std::string& problem() const { return problem_; }
    // Players the host told that a game is running.
    int refusedCount() const;

    // Once Ready: the link goes to the round, which owns it from then on. Messages of the round
    // that came while the meeting still read the link (the host's start of the round, close
    // behind its Ready) come out of it first.
    std::unique_ptr<NetLink> takeLink();
    NetLink* link() { return link_.get(); }

    // Meeting by a room code (all empty or false otherwise): the host's code, once its room is
    // open; whether ICE is checking the paths; the path it chose, and whether it is relayed.
    bool byRoom() const { return room_ != nullptr; }
    std::string roomCode() const;
    bool findingPath() const;
    bool relayed() const;
    std::string chosenPath() const;

private:
    void finish(MeetingEnd end);
    void startAttempt(int64_t nowMs);
    bool attemptOver(LinkState link, int64_t nowMs);
    void handle(const ConnectMessage& m, int64_t nowMs);
    void sendConnect(ConnectKind kind, Delivery delivery, uint32_t stamp = 0, uint8_t delay = 0);
    void synchronise(int64_t nowMs);
    void stepLinkState(int64_t nowMs);
    void keepForRound(std::vector<uint8_t> bytes);

    void start(int64_t nowMs);
    void finishRoom();

    std::unique_ptr<NetLink> link_;
    // The room's side of link_, while the meeting holds it.
    RoomLink* room_ = nullptr;
    MeetingSettings settings_;
    MeetingLimits limits_;
    MeetingStage stage_;
    MeetingEnd end_ = MeetingEnd::None;
    int attempt_ = 0;
    int64_t connectingSince_ = -1;  // when the link of this attempt began connecting
    int64_t stageStart_ = 0;
    int64_t lastPing_ = 0;
    std::vector<int> roundTrips_;
    bool readySent_ = false;
    int otherDelay_ = -1;
    int agreedDelay_ = 0;
    GameVersion otherVersion_;
    std::string problem_;
    std::deque<std::vector<uint8_t>> keptForRound_;
};

}  // namespace quindle::online
