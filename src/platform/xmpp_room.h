// The meeting room on the meeting server, over XMPP (libstrophe): anonymous log-in over checked
// TLS, the relay's credentials (external services), the room made by the host or joined by the
// guest, and private messages to the room's other occupant only. Run from service(), at most
// the time given; no thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/room_link.h"

namespace quindle {

struct TurnCredentials {
    std::string host;  // as the server names it
    uint16_t port = 0;
    std::string user;
    std::string password;
};

enum class XmppRoomState {
    LoggingIn,  // connecting, TLS, log-in, asking for the relay's credentials
    Entering,   // host: making the room and opening it; guest: joining it
    InRoom,     // host: the room is open (roomCode() says its code); guest: joined
    Failed,     // problem() says why
    Left,
};

class XmppRoom {
public:
    // Host: a room named by newCode(); guest: the room of the code given.
    XmppRoom(const RoomLinkSettings& settings, bool hosting, std::string code);
    ~XmppRoom();
    XmppRoom(const XmppRoom&) = delete;
    XmppRoom& operator=(const XmppRoom&) = delete;

    // Reads and writes what fell due, waiting at most waitMs for the server.
    void service(int waitMs, int64_t nowMs);
    XmppRoomState state() const { return state_; }
    RoomProblem problem() const { return problem_; }
    const std::string& detail() const { return detail_; }
    const std::string& code() const { return code_; }
    // The relay's credentials, once the server gave them (empty host: it gave none).
    const TurnCredentials& turn() const { return turn_; }
    // Whether the other occupant is there: the host's one guest, or the guest's host.
    bool otherPresent() const { return !other_.empty(); }
    // The other occupant was there and left.
    bool otherLeft() const { return otherLeft_; }
    // Sends text to the other occupant only; false when there is none yet.
    bool sendToOther(const std::string& text);
    // The next text the other occupant sent, in order.
    std::optional<std::string> receive();
    // Messages not from the other occupant or too large; a third who came was told BUSY.
    int dropped() const { return dropped_; }
    // Leaves the room and the server.
    void leave();

    // Callbacks of libstrophe (public for its C callbacks only).
    struct Handlers;

private:
    void fail(RoomProblem problem, std::string detail);
    void enterRoom();
    void onConnected();
    void onServices(void* stanza);
    void onPresence(void* stanza);
    void onMessage(void* stanza);
    void onConfigured(void* stanza);
    std::string roomJid() const;

    RoomLinkSettings settings_;
    bool hosting_;
    std::string code_;
    XmppRoomState state_ = XmppRoomState::LoggingIn;
    RoomProblem problem_ = RoomProblem::None;
    std::string detail_;
    TurnCredentials turn_;
    std::string other_;  // the other occupant's full room address
    std::deque<std::string> received_;
    int dropped_ = 0;
    int codeTries_ = 0;
    bool certificateFailed_ = false;
    bool otherLeft_ = false;
    int64_t stageStart_ = -1;
    struct Strophe;
    std::unique_ptr<Strophe> strophe_;
};

}  // namespace quindle
