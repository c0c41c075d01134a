// The meeting room over XMPP with libstrophe, driven from service().
#include "platform/xmpp_room.h"

#include <strophe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/room_message.h"

namespace quindle {

namespace {

// These strings are matched whole, both in the stanzas sent and in the child lookups below. With
// one character changed, onServices would find no list and onPresence no status codes.
constexpr const char* mucNs = "http://jabber.org/protocol/muc";
constexpr const char* mucUserNs = "http://jabber.org/protocol/muc#user";
constexpr const char* mucOwnerNs = "http://jabber.org/protocol/muc#owner";
constexpr const char* dataFormsNs = "jabber:x:data";
constexpr const char* externalServicesNs = "urn:xmpp:extdisco:2";
constexpr const char* hostNick = "host";
// One guest: a second who comes with the code finds the name taken and is told so.
constexpr const char* guestNick = "guest";
// A code whose room exists already is drawn again, a few times at most.
constexpr int mostCodeTries = 3;
// How long leaving may wait for the goodbye to go out.
constexpr int leaveWaitMs = 200;

// The library's set-up is process-wide, so call_once runs it a single time however many rooms are
// made.
void startStrophe() {
    static std::once_flag once;
    std::call_once(once, [] { xmpp_initialize(); });
}

// A certificate that does not check is never accepted.
int onCertificateFailure(const xmpp_tlscert_t*, const char*) { return 0; }

// A null stanza and a missing attribute both read as "", so callers compare without null checks. A
// presence without a type therefore has type "", which passes both the "error" and the
// "unavailable" tests as an ordinary arrival.
std::string attribute(xmpp_stanza_t* s, const char* name) {
    const char* v = s ? xmpp_stanza_get_attribute(s, name) : nullptr;
    return v ? v : "";
}

std::string bareOf(const std::string& jid) { return jid.substr(0, jid.find('/')); }

// Used for the destructor's wait, which has no nowMs from a caller. A steady clock keeps that wait
// bounded when the system time is changed.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The log must live as long as ctx, which is given its address. Both flags start false, meaning
// the attempt is still under way. Once disconnected is set it stays set, and service() does
// nothing more.
struct XmppRoom::Strophe {
    xmpp_log_t log{};
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    bool connected = false;
    bool disconnected = false;
};

// libstrophe takes plain C functions, so each of these gets its room back from the data pointer
// given at registration. A stanza handler that returns 0 is removed and one that returns 1 stays:
// services and configured each wait for a single reply, while presence and message listen for the
// whole connection. They run inside xmpp_run_once, so on the thread that calls service() or the
// destructor.
struct XmppRoom::Handlers {
    // libstrophe 0.12 fails a certificate that does not check before it can call
    // onCertificateFailure; its log is where the reason shows.
    static void log(void* data, xmpp_log_level_t, const char* area, const char* msg) {
        // The 31 characters are the whole phrase, so whatever follows it in the log line does not
        // matter. This only sets a flag; connection() reads it when the attempt ends and then
        // reports BadCertificate instead of NoServer.
        if (area && msg && std::strcmp(area, "tls") == 0 &&
            std::strncmp(msg, "Certificate verification FAILED", 31) == 0) {
            static_cast<XmppRoom*>(data)->certificateFailed_ = true;
        }
    }
    static void connection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                           void* data) {
        auto* room = static_cast<XmppRoom*>(data);
        // This event comes after log-in, not merely after the socket opens, so onConnected can
        // send stanzas at once.
        if (event == XMPP_CONN_CONNECT) {
            room->strophe_->connected = true;
            room->onConnected();
            return;
        }
        if (event != XMPP_CONN_DISCONNECT && event != XMPP_CONN_FAIL) return;
        // The flags change before the state is looked at: the destructor's loop needs disconnected
        // even for a room that has left or failed, and fail() must not disconnect a connection
        // that is already gone.
        room->strophe_->connected = false;
        room->strophe_->disconnected = true;
        // After Left or Failed the end of the connection is expected, and the reason already
        // recorded is kept.
        if (room->state_ == XmppRoomState::Left || room->state_ == XmppRoomState::Failed) return;
        if (room->certificateFailed_) {
            room->fail(RoomProblem::BadCertificate, "the meeting server's certificate is not valid");
        } else {
            room->fail(RoomProblem::NoServer, room->state_ == XmppRoomState::LoggingIn
                                                  ? "the meeting server did not let us in"
                                                  : "the meeting server closed the connection");
        }
    }
    static int services(xmpp_conn_t*, xmpp_stanza_t* s, void* data) {
        static_cast<XmppRoom*>(data)->onServices(s);
        return 0;
    }
    static int presence(xmpp_conn_t*, xmpp_stanza_t* s, void* data) {
        static_cast<XmppRoom*>(data)->onPresence(s);
        return 1;
    }
    static int message(xmpp_conn_t*, xmpp_stanza_t* s, void* data) {
        static_cast<XmppRoom*>(data)->onMessage(s);
        return 1;
    }
    static int configured(xmpp_conn_t*, xmpp_stanza_t* s, void* data) {
        static_cast<XmppRoom*>(data)->onConfigured(s);
        return 0;
    }
};

// Nothing is thrown when the connection cannot be made: the room is then in state Failed from the
// start, with problem() and detail() set. Otherwise the connection is only begun here and
// service() carries it on. libstrophe keeps this as callback data, so the object must stay at its
// address.
XmppRoom::XmppRoom(const RoomLinkSettings& settings, bool hosting, std::string code)
    : settings_(settings), hosting_(hosting), code_(std::move(code)),
      strophe_(std::make_unique<Strophe>()) {
    startStrophe();
    // Filled before xmpp_ctx_new, which takes the address of this struct and may log through it
    // from then on.
    strophe_->log = {Handlers::log, this};
    strophe_->ctx = xmpp_ctx_new(nullptr, &strophe_->log);
    strophe_->conn = strophe_->ctx ? xmpp_conn_new(strophe_->ctx) : nullptr;
    if (!strophe_->conn) {
        fail(RoomProblem::NoServer, "no XMPP connection can be made");
        return;
    }
    xmpp_conn_t* conn = strophe_->conn;
    // TLS or nothing; no stream resumption (a meeting is short).
    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM);
    // A bare domain logs in anonymously.
    xmpp_conn_set_jid(conn, settings_.server.host.c_str());
    if (!settings_.server.caFile.empty()) xmpp_conn_set_cafile(conn, settings_.server.caFile.c_str());
    xmpp_conn_set_certfail_handler(conn, onCertificateFailure);
    if (xmpp_connect_client(conn, settings_.server.host.c_str(), settings_.server.port,
                            Handlers::connection, this) != XMPP_EOK) {
        fail(RoomProblem::NoServer, "the meeting server's name is not known");
    }
}

// A context can exist without a connection, so that case is freed apart. Otherwise the goodbye
// goes out in runs of up to 10 ms until the disconnect event comes or leaveWaitMs has passed.
// Handlers still fire in that loop, which is why it stands here, while the members are alive. The
// connection belongs to the context and is released first.
XmppRoom::~XmppRoom() {
    if (!strophe_->conn) {
        if (strophe_->ctx) xmpp_ctx_free(strophe_->ctx);
        return;
    }
    leave();
    const int64_t until = steadyMs() + leaveWaitMs;
    while (!strophe_->disconnected && steadyMs() < until) xmpp_run_once(strophe_->ctx, 10);
    xmpp_conn_release(strophe_->conn);
    xmpp_ctx_free(strophe_->ctx);
}

// The first failure wins; later ones change neither problem nor detail. The state is set before
// xmpp_disconnect so that connection() sees Failed and does not report the closing as a new
// problem.
void XmppRoom::fail(RoomProblem problem, std::string detail) {
    if (state_ == XmppRoomState::Failed) return;
    state_ = XmppRoomState::Failed;
    problem_ = problem;
    detail_ = std::move(detail);
    if (strophe_->conn && strophe_->connected) xmpp_disconnect(strophe_->conn);
}

std::string XmppRoom::roomJid() const {
    // Room names are folded to lower case by the server: the code is, in either case typed.
    std::string node = code_;
    for (char& c : node)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return node.empty() ? "" : node + "@rooms." + settings_.server.host;
}

void XmppRoom::service(int waitMs, int64_t nowMs) {
    // A negative stageStart_ means the stage has not been timed yet. Callbacks have no nowMs, so
    // enterRoom() sets -1 and the time is filled in here or just after the run. The log-in limit
    // thus counts from the first service() call, not from construction: begun at 500 with loginMs
    // 10000, it fails at 10501, not at 10500.
    if (stageStart_ < 0) stageStart_ = nowMs;
    if (!strophe_->ctx || strophe_->disconnected) return;
    // A negative wait is raised to 0, since the cast to unsigned would turn it into an enormous
    // one.
    xmpp_run_once(strophe_->ctx, static_cast<unsigned long>(std::max(waitMs, 0)));
    if (stageStart_ < 0) stageStart_ = nowMs;  // a stage that began in this run
    // Every stage of the meeting's own has an end.
    if (state_ == XmppRoomState::LoggingIn && nowMs - stageStart_ > settings_.loginMs)
        fail(RoomProblem::NoServer, "no meeting server answered in time");
    // The same silence means different things: a host blames the server, a guest the code. Each
    // new draw of a host's code begins the stage again, so this limit holds per try.
    if (state_ == XmppRoomState::Entering && nowMs - stageStart_ > settings_.roomMs)
        fail(hosting_ ? RoomProblem::NoServer : RoomProblem::NoSuchCode,
             "the room did not open in time");
}

void XmppRoom::onConnected() {
    // The relay's credentials first: the room is of no use without a way to reach the other.
    xmpp_ctx_t* ctx = strophe_->ctx;
    xmpp_stanza_t* iq = xmpp_iq_new(ctx, "get", "services");
    xmpp_stanza_set_to(iq, settings_.server.host.c_str());
    xmpp_stanza_t* services = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(services, "services");
    xmpp_stanza_set_ns(services, externalServicesNs);
    xmpp_stanza_set_attribute(services, "type", "turn");
    // The last argument 0 hands the child over instead of cloning it, so releasing iq later frees
    // services too. The other stanzas in this file are built the same way.
    xmpp_stanza_add_child_ex(iq, services, 0);
    xmpp_id_handler_add(strophe_->conn, Handlers::services, "services", this);
    // Registered once per connection, with no filter on namespace or type. They outlast a change
    // of room, so enterRoom() must not add them again.
    xmpp_handler_add(strophe_->conn, Handlers::presence, nullptr, "presence", nullptr, this);
    xmpp_handler_add(strophe_->conn, Handlers::message, nullptr, "message", nullptr, this);
    xmpp_send(strophe_->conn, iq);
    xmpp_stanza_release(iq);
}

// An error, an empty list or an unusable one all still lead to enterRoom(); turn_ then keeps its
// empty host. The parameter is void* so that the header needs no libstrophe types.
void XmppRoom::onServices(void* stanza) {
    auto* s = static_cast<xmpp_stanza_t*>(stanza);
    // An answer that comes after the log-in limit finds the room Failed and must not enter it.
    if (state_ != XmppRoomState::LoggingIn) return;
    if (attribute(s, "type") == "result") {
        xmpp_stanza_t* list = xmpp_stanza_get_child_by_name_and_ns(s, "services", externalServicesNs);
        for (xmpp_stanza_t* c = list ? xmpp_stanza_get_children(list) : nullptr; c;
             c = xmpp_stanza_get_next(c)) {
            const char* name = xmpp_stanza_get_name(c);
            if (!name || std::strcmp(name, "service") != 0) continue;
            if (attribute(c, "type") != "turn" || attribute(c, "transport") != "udp") continue;
            const std::string port = attribute(c, "port");
            // At most five digits reach stol, so it cannot throw. "34a" and "" become 0 and are
            // refused below, as is "70000", which passes the digit test but lies above 65535.
            const long p = port.size() <= 5 && !port.empty() &&
                                   std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })
                               ? std::stol(port)
                               : 0;
            const std::string host = attribute(c, "host");
            if (p <= 0 || p > 65535 || host.empty() || host.size() > 253) continue;
            turn_ = {host, static_cast<uint16_t>(p), attribute(c, "username"),
                     attribute(c, "password")};
            // The first usable entry is taken, so the server's order decides.
            break;
        }
    }
    // A server without a relay still lets the two meet: the direct paths may do.
    enterRoom();
}

// Called once the services query is answered, and again by onPresence when a host's code turns out
// to be taken. It only sends the join; the outcome arrives later as a presence.
void XmppRoom::enterRoom() {
    state_ = XmppRoomState::Entering;
    stageStart_ = -1;
    if (hosting_) {
        if (!settings_.newCode) {
            fail(RoomProblem::NoServer, "no room code can be drawn");
            return;
        }
        // A host's code is replaced at each try, so whatever the constructor was given is not
        // used. The guest keeps its own.
        code_ = settings_.newCode();
        ++codeTries_;
    }
    xmpp_ctx_t* ctx = strophe_->ctx;
    xmpp_stanza_t* presence = xmpp_presence_new(ctx);
    const std::string to = roomJid() + "/" + (hosting_ ? hostNick : guestNick);
    xmpp_stanza_set_to(presence, to.c_str());
    xmpp_stanza_t* x = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(x, "x");
    xmpp_stanza_set_ns(x, mucNs);
    // No history: the room has none, and nothing said before is ours.
    xmpp_stanza_t* history = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(history, "history");
    xmpp_stanza_set_attribute(history, "maxchars", "0");
    xmpp_stanza_add_child_ex(x, history, 0);
    xmpp_stanza_add_child_ex(presence, x, 0);
    xmpp_send(strophe_->conn, presence);
    xmpp_stanza_release(presence);
}

// Handles refusals first, then our own presence, then the other occupant's. Our own must be told
// apart before the last part, which could otherwise record us as the other. The server announces
// those already present before it confirms our join, so other_ may be set while the state is still
// Entering.
void XmppRoom::onPresence(void* stanza) {
    auto* s = static_cast<xmpp_stanza_t*>(stanza);
    const std::string from = attribute(s, "from");
    // Besides strangers, this drops late presences from a room the host has just given up, because
    // code_ already holds the new draw.
    if (code_.empty() || bareOf(from) != roomJid()) return;
    const std::string type = attribute(s, "type");
    const std::string nick = from.find('/') == std::string::npos ? "" : from.substr(from.find('/') + 1);
    if (type == "error") {
        if (state_ != XmppRoomState::Entering) return;
        xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(s, "error");
        const bool conflict = error && xmpp_stanza_get_child_by_name(error, "conflict");
        if (hosting_) {
            fail(RoomProblem::NoServer, "the meeting server would not make a room");
        } else if (conflict) {
            fail(RoomProblem::GameRunning, "the room already has its guest");
        } else {
            // A room still locked (its host has not opened it) or gone.
            fail(RoomProblem::NoSuchCode, "nobody hosts that code");
        }
        return;
    }
    xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(s, "x", mucUserNs);
    bool self = false, created = false;
    std::string affiliation;
    for (xmpp_stanza_t* c = x ? xmpp_stanza_get_children(x) : nullptr; c; c = xmpp_stanza_get_next(c)) {
        const char* name = xmpp_stanza_get_name(c);
        if (!name) continue;
        if (std::strcmp(name, "status") == 0) {
            const std::string code = attribute(c, "code");
            // Status 110 marks a presence as our own, and 201 says that our join created the room.
            // One presence can carry both, so the loop gathers them before anything is decided.
            self = self || code == "110";
            created = created || code == "201";
        } else if (std::strcmp(name, "item") == 0) {
            affiliation = attribute(c, "affiliation");
        }
    }
    if (self) {
        if (type == "unavailable" || state_ != XmppRoomState::Entering) return;
        if (hosting_) {
            if (!created) {
                // Someone hosts this code already: leave it to them and draw another.
                xmpp_stanza_t* leave = xmpp_presence_new(strophe_->ctx);
                xmpp_stanza_set_type(leave, "unavailable");
                xmpp_stanza_set_to(leave, from.c_str());
                xmpp_send(strophe_->conn, leave);
                xmpp_stanza_release(leave);
                // codeTries_ already counts the draw that failed: after the first and second a new
                // code is drawn, after the third the host gives up.
                if (codeTries_ >= mostCodeTries) {
                    fail(RoomProblem::NoServer, "no free room code was found");
                } else {
                    enterRoom();
                }
                // code_ may now name a newly drawn room, and the request below must not go there
                // before that room is joined.
                return;
            }
            // The room stays locked until its owner takes the default configuration.
            xmpp_stanza_t* iq = xmpp_iq_new(strophe_->ctx, "set", "instant");
            xmpp_stanza_set_to(iq, roomJid().c_str());
            xmpp_stanza_t* query = xmpp_stanza_new(strophe_->ctx);
            xmpp_stanza_set_name(query, "query");
            xmpp_stanza_set_ns(query, mucOwnerNs);
            xmpp_stanza_t* form = xmpp_stanza_new(strophe_->ctx);
            xmpp_stanza_set_name(form, "x");
            xmpp_stanza_set_ns(form, dataFormsNs);
            // A submitted form without fields accepts the defaults. The host stays in Entering
            // until onConfigured sees the result, and only then counts as InRoom.
            xmpp_stanza_set_type(form, "submit");
            xmpp_stanza_add_child_ex(query, form, 0);
            xmpp_stanza_add_child_ex(iq, query, 0);
            xmpp_id_handler_add(strophe_->conn, Handlers::configured, "instant", this);
            xmpp_send(strophe_->conn, iq);
            xmpp_stanza_release(iq);
        } else if (created) {
            // The join made a room: nobody hosts this code. Gone again at once.
            leave();
            // leave() sends the goodbye and sets Left, so the failure is written after it. Calling
            // fail() alone would disconnect without leaving the room first.
            state_ = XmppRoomState::Failed;
            problem_ = RoomProblem::NoSuchCode;
            detail_ = "nobody hosts that code";
        } else {
            state_ = XmppRoomState::InRoom;
        }
        return;
    }
    // Another occupant.
    if (type == "unavailable") {
        // Only the recorded occupant's going matters. Clearing other_ lets a host accept a new
        // guest, but otherLeft_ stays true from then on.
        if (from == other_) {
            other_.clear();
            otherLeft_ = true;
        }
        return;
    }
    if (!other_.empty() || from == other_) {
        if (from != other_ && hosting_) {
            // A third with the code: told that a game is running, and never answered again.
            RoomMessage busy;
            busy.kind = RoomMessageKind::Busy;
            // The full address with its nickname makes this a private message to that occupant;
            // the guest already accepted does not see it.
            xmpp_stanza_t* m = xmpp_message_new(strophe_->ctx, "chat", from.c_str(), nullptr);
            xmpp_message_set_body(m, encodeRoomMessage(busy).c_str());
            xmpp_send(strophe_->conn, m);
            xmpp_stanza_release(m);
            ++dropped_;
        }
        return;
    }
    // The host's one guest is whoever comes first; the guest's host is the room's owner.
    if (hosting_ ? nick != hostNick : affiliation == "owner") other_ = from;
}

// A late reply, after the time limit or after leaving, must not bring the room back to InRoom.
void XmppRoom::onConfigured(void* stanza) {
    auto* s = static_cast<xmpp_stanza_t*>(stanza);
    if (state_ != XmppRoomState::Entering) return;
    if (attribute(s, "type") != "result") {
        fail(RoomProblem::NoServer, "the meeting server would not open the room");
        return;
    }
    state_ = XmppRoomState::InRoom;
}

void XmppRoom::onMessage(void* stanza) {
    auto* s = static_cast<xmpp_stanza_t*>(stanza);
    const std::string from = attribute(s, "from");
    if (attribute(s, "type") == "error") return;
    xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(s, "body");
    char* owned = body ? xmpp_stanza_get_text(body) : nullptr;
    std::string text;
    const bool hasText = owned != nullptr;
    if (owned) {
        // One character beyond the limit is enough to show that a text is too long. With a limit
        // of 10, a text of 5000 is copied as 11 characters and refused below.
        text.assign(owned, strnlen(owned, longestRoomMessage + 1));
        // The text is the library's allocation and goes back through xmpp_free, before the checks,
        // so that no early return leaks it.
        xmpp_free(strophe_->ctx, owned);
    }
    // Only the other occupant speaks to us; the room itself (its subject, its notices) and
    // anyone else are not listened to.
    if (other_.empty() || from != other_ || !hasText) {
        ++dropped_;
        return;
    }
    // At most eight texts wait for receive(). A ninth is the one lost, not the oldest, so those
    // kept stay in order.
    if (text.size() > longestRoomMessage || received_.size() >= 8) {
        ++dropped_;
        return;
    }
    received_.push_back(std::move(text));
}

// True means the text was handed to libstrophe, not that it arrived; later runs of service() carry
// it out.
bool XmppRoom::sendToOther(const std::string& text) {
    if (other_.empty() || !strophe_->connected) return false;
    xmpp_stanza_t* m = xmpp_message_new(strophe_->ctx, "chat", other_.c_str(), nullptr);
    xmpp_message_set_body(m, text.c_str());
    xmpp_send(strophe_->conn, m);
    xmpp_stanza_release(m);
    return true;
}

// Takes one text per call, so a caller drains the queue by asking until nothing comes back. Texts
// already received can still be read after the other has left.
std::optional<std::string> XmppRoom::receive() {
    if (received_.empty()) return std::nullopt;
    std::string text = std::move(received_.front());
    received_.pop_front();
    return text;
}

// Failed is never overwritten with Left, so the reason stays readable. Without a live connection
// there is nobody to tell and only the state changes.
void XmppRoom::leave() {
    if (!strophe_->conn || !strophe_->connected) {
        if (state_ != XmppRoomState::Failed) state_ = XmppRoomState::Left;
        return;
    }
    // A guest has its code from construction on, so the code alone does not show that a room was
    // entered; the state must be past LoggingIn as well.
    if (!code_.empty() && state_ != XmppRoomState::LoggingIn) {
        xmpp_stanza_t* presence = xmpp_presence_new(strophe_->ctx);
        xmpp_stanza_set_type(presence, "unavailable");
        const std::string to = roomJid() + "/" + (hosting_ ? hostNick : guestNick);
        xmpp_stanza_set_to(presence, to.c_str());
        xmpp_send(strophe_->conn, presence);
        xmpp_stanza_release(presence);
    }
    // This only begins the closing. The goodbye and the end of the stream go out in later runs,
    // from service() or the destructor.
    xmpp_disconnect(strophe_->conn);
    if (state_ != XmppRoomState::Failed) state_ = XmppRoomState::Left;
}

}  // namespace quindle
