// The room link: the meeting room (xmpp_room), ICE with libnice on a main context of its own
// that service() runs, and ENet carried over the ICE path. ENet keeps its own socket on
// loopback; a second socket of ours beside it passes every datagram between ENet and the ICE
// stream, so ENet (its reliability, its peers, the refusals) is exactly the direct link's.
#include "platform/room_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <agent.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/net_link_udp.h"
#include "platform/room_message.h"
#include "platform/xmpp_room.h"

namespace quindle {

namespace {

// ENet's datagrams are at most its MTU (1,400 bytes); anything larger is not ENet's.
constexpr size_t largestDatagram = 1500;
// Datagrams ENet sends before ICE is connected wait for it, a handful at most.
constexpr size_t mostQueued = 64;
// How long closing waits for the relay to let its allocation go.
constexpr int closeWaitMs = 200;
// The glib fds polled at once; libnice has a socket a candidate and a few of its own.
constexpr int mostPolled = 64;

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CandidateKind kindOf(NiceCandidateType type) {
    switch (type) {
        case NICE_CANDIDATE_TYPE_HOST: return CandidateKind::Host;
        case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE: return CandidateKind::ServerReflexive;
        case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: return CandidateKind::PeerReflexive;
        case NICE_CANDIDATE_TYPE_RELAYED: return CandidateKind::Relayed;
    }
    return CandidateKind::Host;
}

NiceCandidateType niceTypeOf(CandidateKind kind) {
    switch (kind) {
        case CandidateKind::Host: return NICE_CANDIDATE_TYPE_HOST;
        case CandidateKind::ServerReflexive: return NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE;
        case CandidateKind::PeerReflexive: return NICE_CANDIDATE_TYPE_PEER_REFLEXIVE;
        case CandidateKind::Relayed: return NICE_CANDIDATE_TYPE_RELAYED;
    }
    return NICE_CANDIDATE_TYPE_HOST;
}

std::string describe(NiceCandidate* c) {
    if (!c) return "?";
    char text[NICE_ADDRESS_STRING_LEN] = {};
    nice_address_to_string(&c->addr, text);
    return std::string(candidateKindName(kindOf(c->type))) + " " + text + ":" +
           std::to_string(nice_address_get_port(&c->addr));
}

// An IPv4 address for a name or dotted address: the relay's host as the server gives it.
std::optional<std::string> ipv4Of(const std::string& host) {
    in_addr numeric{};
    if (::inet_pton(AF_INET, host.c_str(), &numeric) == 1) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
                sizeof text);
    ::freeaddrinfo(found);
    return std::string(text);
}

class IceRoomLink final : public RoomLink {
public:
    explicit IceRoomLink(const RoomLinkSettings& settings) : settings_(settings) {}
    ~IceRoomLink() override { close(); }

    bool host(uint16_t) override {
        close();
        hosting_ = true;
        room_ = std::make_unique<XmppRoom>(settings_, true, "");
        return start();
    }

    bool connect(const std::string& code, uint16_t) override {
        close();
        hosting_ = false;
        room_ = std::make_unique<XmppRoom>(settings_, false, code);
        return start();
    }

    void service(int waitMs) override {
        const int64_t until = steadyMs() + std::max(waitMs, 0);
        for (;;) {
            step();
            const int64_t left = until - steadyMs();
            if (left <= 0 || failed_) break;
            waitForTraffic(static_cast<int>(std::min<int64_t>(left, 5)));
        }
    }
    bool serviceWaits() const override { return true; }

    bool send(const std::vector<uint8_t>& bytes, Delivery delivery) override {
        return enet_ && enet_->send(bytes, delivery);
    }
    std::optional<std::vector<uint8_t>> receive() override {
        return enet_ ? enet_->receive() : std::nullopt;
    }

    LinkState state() const override {
        if (failed_) return LinkState::Failed;
        if (closed_) return LinkState::Closed;
        if (!enet_) return hosting_ ? LinkState::Listening : LinkState::Connecting;
        const LinkState s = enet_->state();
        // Until ENet's peer is there, the meeting is still going on.
        if (s == LinkState::Listening || s == LinkState::Connecting) {
            return hosting_ ? LinkState::Listening : LinkState::Connecting;
        }
        return s;
    }
    int roundTripMs() const override { return enet_ ? enet_->roundTripMs() : 0; }

    // The room takes one guest; a third is told so in the room, never over ENet.
    void setRefusal(std::vector<uint8_t> bytes) override {
        if (enet_) enet_->setRefusal(std::move(bytes));
    }
    int refusedCount() const override { return room_ ? room_->dropped() : 0; }
    // A room's guest is the one it met: once gone, the meeting is over.
    void dropPeer() override { close(); }

    void close() override {
        if (enet_) {
            enet_->close();
            // ENet's goodbye is in its socket: passed on to the other side before the path goes.
            pumpEnet();
            enet_.reset();
        }
        room_.reset();
        stopIce();
        if (shim_ >= 0) ::close(shim_);
        shim_ = -1;
        queued_.clear();
        if (started_ && !failed_) closed_ = true;
    }

    std::string lastError() const override { return error_; }

    std::string roomCode() const override {
        return room_ && hosting_ && room_->state() == XmppRoomState::InRoom ? room_->code() : "";
    }
    RoomProblem problem() const override { return problem_; }
    bool relayed() const override { return relayed_; }
    std::string chosenPath() const override { return path_; }
    bool findingPath() const override { return remoteSet_ && !iceConnected_ && !failed_; }
    int droppedMessages() const override { return dropped_ + (room_ ? room_->dropped() : 0); }

private:
    bool start() {
        started_ = true;
        closed_ = false;
        failed_ = false;
        problem_ = RoomProblem::None;
        // The socket beside ENet's: its datagrams go to the ICE stream and come from it.
        shim_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        if (shim_ < 0 || ::bind(shim_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(shim_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            return fail(RoomProblem::NoWayThrough, "no UDP socket can be opened on loopback");
        }
        shimPort_ = ntohs(local.sin_port);
        return true;
    }

    bool fail(RoomProblem problem, std::string reason) {
        if (failed_) return false;
        failed_ = true;
        problem_ = problem;
        error_ = std::move(reason);
        if (enet_) enet_->close();
        enet_.reset();
        if (room_) room_->leave();
        return false;
    }

    // One round of everything that may have fallen due; never waits.
    void step() {
        if (failed_ || closed_) return;
        const int64_t now = steadyMs();
        if (room_) {
            room_->service(0, now);
            stepRoom(now);
        }
        if (context_) {
            while (g_main_context_iteration(context_, FALSE)) {
            }
        }
        if (failed_) return;
        if (remoteSet_ && !iceConnected_ && now - remoteAt_ > settings_.pathMs) {
            fail(RoomProblem::NoWayThrough, "ICE found no path in time");
            return;
        }
        // A path, and ENet over it never answered (the other gave up meanwhile).
        if (remoteSet_ && now - remoteAt_ > 2 * settings_.pathMs &&
            (!enet_ || enet_->state() != LinkState::Connected)) {
            fail(RoomProblem::FriendLeft, "the other player never came over the path found");
            return;
        }
        if (iceFailed_) {
            fail(RoomProblem::NoWayThrough, "ICE found no path between the two networks");
            return;
        }
        if (enet_) {
            enet_->service(0);
            pumpEnet();
            enet_->service(0);
        }
    }

    void stepRoom(int64_t now) {
        const XmppRoomState s = room_->state();
        if (s == XmppRoomState::Failed) {
            // Once the two offers are swapped the room is no longer needed.
            if (!remoteSet_) {
                fail(room_->problem(), room_->detail());
                return;
            }
            room_.reset();
            return;
        }
        if (s != XmppRoomState::InRoom) return;
        if (!agent_) {
            inRoomAt_ = now;
            if (!startIce()) return;
        }
        // The other's offer comes within a gathering's time of both being in the room.
        if (!remoteSet_ && !hosting_ && now - inRoomAt_ > settings_.pathMs) {
            fail(RoomProblem::NoWayThrough, "the host sent no way to reach it in time");
            return;
        }
        // Once both offers are in, the other may leave the room as soon as its side of the
        // path is up: the ICE checks go on without the room.
        if (room_->otherLeft() && !remoteSet_) {
            fail(RoomProblem::FriendLeft, "the other player left the room");
            return;
        }
        if (gathered_ && !offerSent_ && room_->otherPresent()) {
            offerSent_ = room_->sendToOther(encodeRoomMessage(localOffer()));
        }
        while (auto text = room_->receive()) {
            const RoomDecoded decoded = decodeRoomMessage(*text);
            if (!decoded.message) {
                ++dropped_;
                continue;
            }
            if (decoded.message->kind == RoomMessageKind::Busy) {
                if (!hosting_) fail(RoomProblem::GameRunning, "the host already has a player");
                return;
            }
            if (remoteSet_) {
                ++dropped_;  // one offer a meeting
                continue;
            }
            takeRemoteOffer(*decoded.message, now);
            if (failed_) return;
        }
        // Connected: the link no longer needs the server.
        if (iceConnected_ && offerSent_ && room_) {
            room_->leave();
            room_.reset();
        }
    }

    bool startIce() {
        context_ = g_main_context_new();
        agent_ = nice_agent_new_full(context_, NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_NONE);
        if (!agent_) return fail(RoomProblem::NoWayThrough, "no ICE agent can be made");
        g_object_set(agent_, "controlling-mode", hosting_ ? TRUE : FALSE, "ice-tcp", FALSE,
                     "upnp", FALSE, "force-relay", settings_.forceRelay ? TRUE : FALSE, nullptr);
        g_signal_connect(agent_, "candidate-gathering-done", G_CALLBACK(onGathered), this);
        g_signal_connect(agent_, "component-state-changed", G_CALLBACK(onState), this);
        g_signal_connect(agent_, "new-selected-pair-full", G_CALLBACK(onPair), this);
        stream_ = nice_agent_add_stream(agent_, 1);
        if (stream_ == 0) return fail(RoomProblem::NoWayThrough, "no ICE stream can be made");
        const TurnCredentials& turn = room_->turn();
        const auto turnAddress = turn.host.empty() ? std::nullopt : ipv4Of(turn.host);
        // A meeting server on this machine: the other player is too, on loopback, which
        // libnice leaves out of the interfaces it looks at.
        if (turnAddress && turnAddress->rfind("127.", 0) == 0) {
            NiceAddress loopback;
            nice_address_init(&loopback);
            nice_address_set_from_string(&loopback, "127.0.0.1");
            nice_agent_add_local_address(agent_, &loopback);
        }
        if (turnAddress) {
            nice_agent_set_relay_info(agent_, stream_, 1, turnAddress->c_str(), turn.port,
                                      turn.user.c_str(), turn.password.c_str(),
                                      NICE_RELAY_TYPE_TURN_UDP);
        } else if (settings_.forceRelay) {
            return fail(RoomProblem::NoWayThrough, "the meeting server offers no relay");
        }
        nice_agent_attach_recv(agent_, stream_, 1, context_, onReceive, this);
        if (!nice_agent_gather_candidates(agent_, stream_))
            return fail(RoomProblem::NoWayThrough, "ICE could not gather candidates");
        return true;
    }

    void stopIce() {
        if (agent_) {
            // The relay's allocation is let go before the agent is: a short wait for it.
            bool done = false;
            nice_agent_close_async(
                agent_, [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
                &done);
            const int64_t until = steadyMs() + closeWaitMs;
            while (!done && steadyMs() < until) {
                if (!g_main_context_iteration(context_, FALSE)) g_usleep(1000);
            }
            g_object_unref(agent_);
            agent_ = nullptr;
        }
        if (context_) {
            while (g_main_context_iteration(context_, FALSE)) {
            }
            g_main_context_unref(context_);
            context_ = nullptr;
        }
        stream_ = 0;
        gathered_ = offerSent_ = remoteSet_ = iceConnected_ = iceFailed_ = false;
        relayed_ = false;
    }

    RoomMessage localOffer() const {
        RoomMessage offer;
        gchar* user = nullptr;
        gchar* password = nullptr;
        nice_agent_get_local_credentials(agent_, stream_, &user, &password);
        offer.iceUser = user ? user : "";
        offer.icePassword = password ? password : "";
        g_free(user);
        g_free(password);
        GSList* list = nice_agent_get_local_candidates(agent_, stream_, 1);
        for (GSList* i = list; i; i = i->next) {
            auto* c = static_cast<NiceCandidate*>(i->data);
            if (offer.candidates.size() >= mostRoomCandidates) break;
            if (c->transport != NICE_CANDIDATE_TRANSPORT_UDP || !nice_address_is_valid(&c->addr) ||
                nice_address_ip_version(&c->addr) != 4)
                continue;
            if (settings_.forceRelay && c->type != NICE_CANDIDATE_TYPE_RELAYED) continue;
            char text[NICE_ADDRESS_STRING_LEN] = {};
            nice_address_to_string(&c->addr, text);
            const auto address = parseIpv4(text);
            const std::string foundation = c->foundation;
            if (!address || !usableCandidateAddress(*address) || foundation.empty() ||
                foundation.size() > longestFoundation)
                continue;
            offer.candidates.push_back({foundation, c->priority, *address,
                                        static_cast<uint16_t>(nice_address_get_port(&c->addr)),
                                        kindOf(c->type)});
        }
        g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
        return offer;
    }

    void takeRemoteOffer(const RoomMessage& offer, int64_t now) {
        nice_agent_set_remote_credentials(agent_, stream_, offer.iceUser.c_str(),
                                          offer.icePassword.c_str());
        GSList* list = nullptr;
        for (const RoomCandidate& rc : offer.candidates) {
            if (settings_.forceRelay && rc.kind != CandidateKind::Relayed) continue;
            NiceCandidate* c = nice_candidate_new(niceTypeOf(rc.kind));
            c->transport = NICE_CANDIDATE_TRANSPORT_UDP;
            c->component_id = 1;
            c->stream_id = stream_;
            c->priority = rc.priority;
            g_strlcpy(c->foundation, rc.foundation.c_str(), NICE_CANDIDATE_MAX_FOUNDATION);
            nice_address_set_from_string(&c->addr, formatIpv4(rc.address).c_str());
            nice_address_set_port(&c->addr, rc.port);
            list = g_slist_append(list, c);
        }
        const int taken = list ? nice_agent_set_remote_candidates(agent_, stream_, 1, list) : 0;
        g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
        if (taken <= 0) {
            fail(RoomProblem::NoWayThrough, "the other player offered no usable path");
            return;
        }
        remoteSet_ = true;
        remoteAt_ = now;
        // ENet's host waits behind its socket from now on; the guest connects once ICE has.
        if (hosting_) {
            LoopbackHostLink host = hostUdpLinkOnLoopback(UdpLinkTimings{});
            if (!host.link) {
                fail(RoomProblem::NoWayThrough, "no UDP port can be opened on loopback");
                return;
            }
            enet_ = std::move(host.link);
            enetPort_ = host.port;
        }
    }

    // ENet's datagrams out to the ICE stream (or kept for it, until it is connected).
    void pumpEnet() {
        if (shim_ < 0) return;
        uint8_t buffer[largestDatagram];
        for (int n = 0; n < 256; ++n) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(shim_, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0) break;
            // Only ENet's own socket speaks to ours.
            if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) ||
                (enetPort_ != 0 && ntohs(from.sin_port) != enetPort_))
                continue;
            if (enetPort_ == 0) enetPort_ = ntohs(from.sin_port);
            if (iceConnected_ && agent_) {
                nice_agent_send(agent_, stream_, 1, static_cast<guint>(got),
                                reinterpret_cast<const gchar*>(buffer));
            } else if (queued_.size() < mostQueued) {
                queued_.emplace_back(buffer, buffer + got);
            }
        }
    }

    // What the ICE stream brings goes to ENet's socket, from ours.
    static void onReceive(NiceAgent*, guint, guint, guint length, gchar* data, gpointer self) {
        auto* link = static_cast<IceRoomLink*>(self);
        if (link->shim_ < 0 || link->enetPort_ == 0 || length > largestDatagram) return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(link->enetPort_);
        ::sendto(link->shim_, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    static void onGathered(NiceAgent*, guint, gpointer self) {
        auto* link = static_cast<IceRoomLink*>(self);
        link->gathered_ = true;
        if (link->settings_.forceRelay && link->localOffer().candidates.empty()) {
            // No relayed candidate: the relay refused its credentials or did not answer.
            link->fail(RoomProblem::NoWayThrough, "the relay gave no address (credentials refused?)");
        }
    }

    static void onState(NiceAgent*, guint, guint, guint state, gpointer self) {
        auto* link = static_cast<IceRoomLink*>(self);
        if (state == NICE_COMPONENT_STATE_CONNECTED || state == NICE_COMPONENT_STATE_READY) {
            if (!link->iceConnected_) link->onConnected();
        } else if (state == NICE_COMPONENT_STATE_FAILED) {
            link->iceFailed_ = true;
        }
    }

    static void onPair(NiceAgent*, guint, guint, NiceCandidate* local, NiceCandidate* remote,
                       gpointer self) {
        auto* link = static_cast<IceRoomLink*>(self);
        link->relayed_ = (local && local->type == NICE_CANDIDATE_TYPE_RELAYED) ||
                         (remote && remote->type == NICE_CANDIDATE_TYPE_RELAYED);
        link->path_ = describe(local) + " to " + describe(remote);
    }

    void onConnected() {
        iceConnected_ = true;
        for (const auto& datagram : queued_) {
            nice_agent_send(agent_, stream_, 1, static_cast<guint>(datagram.size()),
                            reinterpret_cast<const gchar*>(datagram.data()));
        }
        queued_.clear();
        if (!hosting_ && !enet_) {
            enet_ = createUdpLink(UdpLinkTimings{});
            if (!enet_ || !enet_->connect("127.0.0.1", shimPort_)) {
                fail(RoomProblem::NoWayThrough, "no UDP socket can be opened");
            }
        }
    }

    // Sleeps until the ICE sockets or ENet's datagrams for the path have something, at most
    // the time given (the room's socket is libstrophe's, looked at each step).
    void waitForTraffic(int ms) {
        GPollFD fds[mostPolled];
        int count = 0;
        gint timeout = ms;
        gint priority = 0;
        if (context_ && g_main_context_acquire(context_)) {
            g_main_context_prepare(context_, &priority);
            count = g_main_context_query(context_, priority, &timeout, fds, mostPolled - 1);
            count = std::min(count, mostPolled - 1);
        }
        if (shim_ >= 0) {
            fds[count].fd = shim_;
            fds[count].events = G_IO_IN;
            fds[count].revents = 0;
            ++count;
        }
        timeout = (timeout < 0 || timeout > ms) ? ms : timeout;
        g_poll(fds, static_cast<guint>(count), timeout);
        if (context_ && g_main_context_is_owner(context_)) {
            if (g_main_context_check(context_, priority, fds, shim_ >= 0 ? count - 1 : count))
                g_main_context_dispatch(context_);
            g_main_context_release(context_);
        }
    }

    RoomLinkSettings settings_;
    bool hosting_ = false;
    bool started_ = false;
    bool failed_ = false;
    bool closed_ = false;
    RoomProblem problem_ = RoomProblem::None;
    std::string error_;
    std::unique_ptr<XmppRoom> room_;
    GMainContext* context_ = nullptr;
    NiceAgent* agent_ = nullptr;
    guint stream_ = 0;
    bool gathered_ = false;
    bool offerSent_ = false;
    bool remoteSet_ = false;
    int64_t remoteAt_ = 0;
    int64_t inRoomAt_ = 0;
    bool iceConnected_ = false;
    bool iceFailed_ = false;
    bool relayed_ = false;
    std::string path_;
    int dropped_ = 0;
    int shim_ = -1;
    uint16_t shimPort_ = 0;
    uint16_t enetPort_ = 0;
    std::deque<std::vector<uint8_t>> queued_;
    std::unique_ptr<NetLink> enet_;
};

}  // namespace

std::unique_ptr<RoomLink> createRoomLink(const RoomLinkSettings& settings) {
    return std::make_unique<IceRoomLink>(settings);
}

bool secureRandomBytes(uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::getrandom(bytes + done, count - done, 0);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace quindle
