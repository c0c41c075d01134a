// The real link of online battles: ENet over UDP, IPv4 only. Reliable messages go on channel 0,
// unreliable ones on channel 1, so a lost reliable message never holds up the unreliable ones.
#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/net_link.h"
#include "platform/net_link_udp.h"

namespace quindle {

namespace {

constexpr size_t channelCount = 2;
constexpr enet_uint8 reliableChannel = 0;
constexpr enet_uint8 unreliableChannel = 1;
// One player and a few others being told that a game is running.
constexpr size_t hostPeerSlots = 4;
// The bytes a message may have at most; anything larger is not ours and is dropped.
constexpr size_t largestMessage = 4096;
// close() waits at most this long for the peer to acknowledge what was sent last and the
// goodbye; a game that answers takes a frame or two.
constexpr int goodbyeWaitMs = 500;

void startEnet() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// A name looked up on a thread of its own; shared, so a link closed meanwhile leaves the
// thread a place to write.
struct Lookup {
    std::atomic<bool> done{false};
    bool found = false;
    ENetAddress address{};
};

class UdpLink final : public NetLink {
public:
    explicit UdpLink(const UdpLinkTimings& timings) : timings_(timings) { startEnet(); }
    ~UdpLink() override { close(); }

    bool host(uint16_t port) override {
        close();
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = port;
        host_ = enet_host_create(&address, hostPeerSlots, channelCount, 0, 0);
        if (!host_) return fail("UDP port " + std::to_string(port) + " cannot be opened");
        hosting_ = true;
        state_ = LinkState::Listening;
        return true;
    }

    // Listens on 127.0.0.1 only, on a port the system picks: 0 when none could be opened.
    uint16_t hostOnLoopback() {
        close();
        ENetAddress address{};
        address.host = htonl(INADDR_LOOPBACK);
        address.port = 0;
        host_ = enet_host_create(&address, hostPeerSlots, channelCount, 0, 0);
        ENetAddress bound{};
        if (!host_ || enet_socket_get_address(host_->socket, &bound) != 0) {
            fail("no UDP port can be opened on loopback");
            return 0;
        }
        hosting_ = true;
        state_ = LinkState::Listening;
        return bound.port;
    }

    bool connect(const std::string& hostName, uint16_t port) override {
        close();
        hosting_ = false;
        port_ = port;
        host_ = enet_host_create(nullptr, 1, channelCount, 0, 0);
        if (!host_) return fail("no UDP socket can be opened");
        in_addr numeric{};
        if (::inet_pton(AF_INET, hostName.c_str(), &numeric) == 1) {
            ENetAddress address{};
            address.host = numeric.s_addr;
            address.port = port;
            return startConnect(address);
        }
        // A name can take seconds to look up: the screens go on meanwhile.
        lookup_ = std::make_shared<Lookup>();
        lookupName_ = hostName;
        state_ = LinkState::Resolving;
        std::thread([lookup = lookup_, hostName] {
            lookup->found = enet_address_set_host(&lookup->address, hostName.c_str()) == 0;
            lookup->done.store(true, std::memory_order_release);
        }).detach();
        return true;
    }

    void service(int waitMs) override {
        if (state_ == LinkState::Resolving) {
            if (!lookup_->done.load(std::memory_order_acquire)) {
                if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                return;
            }
            const auto lookup = std::move(lookup_);
            if (!lookup->found) {
                fail("the name " + lookupName_ + " is not known");
                return;
            }
            ENetAddress address = lookup->address;
            address.port = port_;
            if (!startConnect(address)) return;
        }
        if (!host_) return;
        ENetEvent event;
        auto wait = static_cast<enet_uint32>(std::max(waitMs, 0));
        while (host_ && enet_host_service(host_, &event, wait) > 0) {
            wait = 0;
            take(event);
        }
    }

    bool serviceWaits() const override { return true; }

    bool send(const std::vector<uint8_t>& bytes, Delivery delivery) override {
        if (state_ != LinkState::Connected || !peer_ || bytes.size() > largestMessage) return false;
        const bool reliable = delivery == Delivery::Reliable;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return false;
        if (enet_peer_send(peer_, reliable ? reliableChannel : unreliableChannel, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        // Out at once: the game's messages are small and their time matters.
        enet_host_flush(host_);
        return true;
    }

    std::optional<std::vector<uint8_t>> receive() override {
        if (received_.empty()) return std::nullopt;
        std::vector<uint8_t> bytes = std::move(received_.front());
        received_.pop_front();
        return bytes;
    }

    LinkState state() const override { return state_; }
    int roundTripMs() const override {
        return peer_ && state_ == LinkState::Connected ? static_cast<int>(peer_->roundTripTime) : 0;
    }

    void setRefusal(std::vector<uint8_t> bytes) override { refusal_ = std::move(bytes); }
    int refusedCount() const override { return refused_; }

    void dropPeer() override {
        if (!hosting_) {
            close();
            return;
        }
        if (peer_) enet_peer_disconnect_now(peer_, 0);
        peer_ = nullptr;
        received_.clear();
        if (host_) state_ = LinkState::Listening;
    }

    void close() override {
        lookup_.reset();
        if (host_) {
            if (peer_ && state_ == LinkState::Connected) {
                // The goodbye goes once the peer has what was sent last (a refusal, the last
                // inputs): a goodbye that arrives with a message not yet taken in makes ENet
                // drop that message on the other side.
                enet_peer_disconnect_later(peer_, 0);
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(goodbyeWaitMs);
                ENetEvent event;
                bool gone = false;
                while (!gone && std::chrono::steady_clock::now() < until &&
                       enet_host_service(host_, &event, 10) >= 0) {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                    gone = event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer_;
                }
                // A peer that does not answer is told at once, so it need not wait for its
                // timeout if it is still there.
                if (!gone) enet_peer_disconnect_now(peer_, 0);
            }
            enet_host_destroy(host_);
            host_ = nullptr;
        }
        peer_ = nullptr;
        received_.clear();
        if (state_ != LinkState::Idle && state_ != LinkState::Failed) state_ = LinkState::Closed;
    }

    std::string lastError() const override { return lastError_; }

private:
    bool fail(const std::string& reason) {
        lastError_ = reason;
        if (host_) enet_host_destroy(host_);
        host_ = nullptr;
        peer_ = nullptr;
        state_ = LinkState::Failed;
        return false;
    }

    bool startConnect(const ENetAddress& address) {
        peer_ = enet_host_connect(host_, &address, channelCount, 0);
        if (!peer_) return fail("no connection can be started");
        // One attempt gives up after this long; the screens count the attempts.
        enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, timings_.connectAttemptMs,
                          timings_.connectAttemptMs);
        state_ = LinkState::Connecting;
        enet_host_flush(host_);
        return true;
    }

    void take(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // A host takes a player only while it waits for one; until the game lets the
                // last one go (dropPeer), others are refused.
                if (hosting_ && state_ != LinkState::Listening) {
                    refuse(event.peer);
                } else if (!hosting_ && event.peer != peer_) {
                    enet_peer_disconnect_now(event.peer, 0);
                } else {
                    peer_ = event.peer;
                    enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, timings_.peerTimeoutMs,
                                      timings_.peerTimeoutMs);
                    state_ = LinkState::Connected;
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.peer == peer_ && state_ == LinkState::Connected &&
                    event.packet->dataLength <= largestMessage) {
                    const uint8_t* data = event.packet->data;
                    received_.emplace_back(data, data + event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == peer_) {
                    peer_ = nullptr;
                    state_ = LinkState::Closed;
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    void refuse(ENetPeer* other) {
        ++refused_;
        if (refusal_.empty()) {
            enet_peer_disconnect_now(other, 0);
            return;
        }
        ENetPacket* packet =
            enet_packet_create(refusal_.data(), refusal_.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(other, reliableChannel, packet) != 0) {
            enet_packet_destroy(packet);
        }
        // Let go once the refusal has been acknowledged.
        enet_peer_disconnect_later(other, 0);
        enet_host_flush(host_);
    }

    UdpLinkTimings timings_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool hosting_ = false;
    uint16_t port_ = 0;
    LinkState state_ = LinkState::Idle;
    std::shared_ptr<Lookup> lookup_;
    std::string lookupName_;
    std::deque<std::vector<uint8_t>> received_;
    std::vector<uint8_t> refusal_;
    int refused_ = 0;
    std::string lastError_;
};

}  // namespace

std::unique_ptr<NetLink> createUdpLink(const UdpLinkTimings& timings) {
    return std::make_unique<UdpLink>(timings);
}

std::unique_ptr<NetLink> createUdpLink() { return createUdpLink(UdpLinkTimings{}); }

LoopbackHostLink hostUdpLinkOnLoopback(const UdpLinkTimings& timings) {
    auto link = std::make_unique<UdpLink>(timings);
    const uint16_t port = link->hostOnLoopback();
    if (port == 0) return {};
    return {std::move(link), port};
}

}  // namespace quindle
