// The meeting of host and guest, stage by stage; each stage ends in time.
#include "online/peer_connection.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace quindle::online {

namespace {

constexpr int mostPlausibleRoundTripMs = 10000;
// Once ready and waiting for the round, a ping now and then keeps the round trip fresh.
constexpr int readyPingEveryMs = 1000;
constexpr size_t roundTripsKept = 8;
// The round's messages that came while the meeting still read the link; a round sends a few
// before the other side can have answered, so more than this are not a round of ours.
constexpr size_t mostKeptForRound = 64;

using Bytes = std::vector<uint8_t>;

// The link as the round gets it: what the meeting kept for the round comes out first, in the
// order it arrived, then whatever the link itself brings.
class HandedOverLink final : public NetLink {
public:
    HandedOverLink(std::unique_ptr<NetLink> link, std::deque<Bytes> kept)
        : link_(std::move(link)), kept_(std::move(kept)) {}

    bool host(uint16_t port) override { return link_->host(port); }
    bool connect(const std::string& hostName, uint16_t port) override {
        return link_->connect(hostName, port);
    }
    void service(int waitMs) override { link_->service(waitMs); }
    bool serviceWaits() const override { return link_->serviceWaits(); }
    bool send(const Bytes& bytes, Delivery delivery) override {
        return link_->send(bytes, delivery);
    }
    std::optional<Bytes> receive() override {
        if (kept_.empty()) return link_->receive();
        Bytes bytes = std::move(kept_.front());
        kept_.pop_front();
        return bytes;
    }
    LinkState state() const override { return link_->state(); }
    int roundTripMs() const override { return link_->roundTripMs(); }
    void setRefusal(Bytes bytes) override { link_->setRefusal(std::move(bytes)); }
    int refusedCount() const override { return link_->refusedCount(); }
    void dropPeer() override {
        kept_.clear();
        link_->dropPeer();
    }
    void close() override {
        kept_.clear();
        link_->close();
    }
    std::string lastError() const override { return link_->lastError(); }

private:
    std::unique_ptr<NetLink> link_;
    std::deque<Bytes> kept_;
};

}  // namespace

PeerConnection::PeerConnection(std::unique_ptr<NetLink> link, const MeetingSettings& settings,
                               int64_t nowMs, const MeetingLimits& limits)
    : link_(std::move(link)), room_(dynamic_cast<RoomLink*>(link_.get())), settings_(settings),
      limits_(limits) {
    start(nowMs);
}

std::string PeerConnection::roomCode() const { return room_ ? room_->roomCode() : ""; }
bool PeerConnection::findingPath() const { return room_ && room_->findingPath(); }
bool PeerConnection::relayed() const { return room_ && room_->relayed(); }
std::string PeerConnection::chosenPath() const { return room_ ? room_->chosenPath() : ""; }

// The room link failed while meeting: its problem names the end.
void PeerConnection::finishRoom() {
    problem_ = room_->lastError();
    switch (room_->problem()) {
        case RoomProblem::BadCertificate: finish(MeetingEnd::BadCertificate); break;
        case RoomProblem::NoSuchCode: finish(MeetingEnd::NoSuchCode); break;
        case RoomProblem::GameRunning: finish(MeetingEnd::GameRunning); break;
        case RoomProblem::NoWayThrough: finish(MeetingEnd::NoWayThrough); break;
        case RoomProblem::FriendLeft: finish(MeetingEnd::FriendLeft); break;
        case RoomProblem::NoServer:
        case RoomProblem::None: finish(MeetingEnd::NoMeetingServer); break;
    }
}

void PeerConnection::start(int64_t nowMs) {
    stageStart_ = nowMs;
    if (!link_) {
        stage_ = MeetingStage::Ended;
        end_ = MeetingEnd::PortInUse;
        problem_ = "this game was built without online battles";
        return;
    }
    if (settings_.role == OnlineRole::Host) {
        stage_ = MeetingStage::Waiting;
        if (!link_->host(settings_.port)) {
            problem_ = link_->lastError();
            finish(MeetingEnd::PortInUse);
            return;
        }
        // Whoever comes while a player is here is told so.
        ConnectMessage busy;
        busy.kind = ConnectKind::Refusal;
        busy.protocol = settings_.protocol;
        busy.version = settings_.version;
        busy.reason = RefusalReason::GameRunning;
        link_->setRefusal(encodeConnectMessage(busy));
    } else {
        stage_ = MeetingStage::Connecting;
        startAttempt(nowMs);
    }
}

// After takeLink() the pointer is null, so a link the round owns is not closed here.
PeerConnection::~PeerConnection() {
    if (link_) link_->close();
}

// The first end stands: a later call changes nothing, so a reason found while reading messages is
// not replaced by the link's closing. Callers copy lastError() into problem_ beforehand.
void PeerConnection::finish(MeetingEnd end) {
    if (stage_ == MeetingStage::Ended) return;
    stage_ = MeetingStage::Ended;
    end_ = end;
    if (link_) link_->close();
}

void PeerConnection::leave() { finish(MeetingEnd::Left); }

int PeerConnection::refusedCount() const { return link_ ? link_->refusedCount() : 0; }

// Sorting a copy leaves roundTrips_ in order of arrival, which dropping the oldest relies on. With
// an even count the upper middle is taken: 20, 21, 22, 23, 25, 30, 40, 200 gives index 4, so 25
// ms, and the one slow trip has no effect.
int PeerConnection::roundTripMs() const {
    if (roundTrips_.empty()) return 0;
    std::vector<int> sorted = roundTrips_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

std::unique_ptr<NetLink> PeerConnection::takeLink() {
    if (stage_ != MeetingStage::Ready || !link_) return nullptr;
    room_ = nullptr;
    return std::make_unique<HandedOverLink>(std::move(link_), std::move(keptForRound_));
}

void PeerConnection::keepForRound(std::vector<uint8_t> bytes) {
    // Only from the game we greeted: before that, bytes that are not ours are nobody's.
    if (stage_ != MeetingStage::Synchronising && stage_ != MeetingStage::Ready) return;
    if (keptForRound_.size() >= mostKeptForRound) return;
    keptForRound_.push_back(std::move(bytes));
}

void PeerConnection::startAttempt(int64_t nowMs) {
    ++attempt_;
    stageStart_ = nowMs;
    connectingSince_ = -1;
    if (!link_->connect(settings_.hostName, settings_.port)) {
        problem_ = link_->lastError();
        finish(MeetingEnd::UnknownName);
    }
}

void PeerConnection::sendConnect(ConnectKind kind, Delivery delivery, uint32_t stamp,
                                 uint8_t delay) {
    ConnectMessage m;
    m.kind = kind;
    m.protocol = settings_.protocol;
    m.version = settings_.version;
    m.stamp = stamp;
    m.inputDelay = delay;
    link_->send(encodeConnectMessage(m), delivery);
}

void PeerConnection::step(int64_t nowMs) {
    if (stage_ == MeetingStage::Ended || !link_) return;
    link_->service(0);
    // A peer that has just come greets at once; its first messages may be in already.
    const bool connected = link_->state() == LinkState::Connected;
    if (connected && (stage_ == MeetingStage::Waiting || stage_ == MeetingStage::Connecting)) {
        if (stage_ == MeetingStage::Connecting) sendConnect(ConnectKind::Hello, Delivery::Reliable);
        stage_ = MeetingStage::Greeting;
        stageStart_ = nowMs;
    }
    // Messages before the link's state: a refusal arrives just before the host lets go.
    while (stage_ != MeetingStage::Ended && link_) {
        const auto bytes = link_->receive();
        if (!bytes) break;
        const auto m = online::datagramKind(*bytes) == online::DatagramKind::Connect
                           ? decodeConnectMessage(*bytes)
                           : std::nullopt;
        // The host starts its round the moment it is ready, so the start (and soon the round's
        // own messages) can come in the same frame as its Ready: they are the round's.
        if (!m || m->kind == ConnectKind::RoundStart || m->kind == ConnectKind::Rematch) {
            keepForRound(*bytes);
        } else {
            handle(*m, nowMs);
        }
    }
    if (stage_ == MeetingStage::Ended) return;
    stepLinkState(nowMs);
    if (stage_ == MeetingStage::Synchronising || stage_ == MeetingStage::Ready) synchronise(nowMs);
}

// An attempt lasts what the limits say from when its name is found, whatever the transport's
// own give-up time.
bool PeerConnection::attemptOver(LinkState link, int64_t nowMs) {
    if (link != LinkState::Connecting) return false;
    if (connectingSince_ < 0) connectingSince_ = nowMs;
    return nowMs - connectingSince_ >= limits_.attemptMs;
}

void PeerConnection::stepLinkState(int64_t nowMs) {
    const LinkState link = link_->state();
    const int64_t inStage = nowMs - stageStart_;
    switch (stage_) {
        case MeetingStage::Waiting:
            if (room_ && link == LinkState::Failed) {
                finishRoom();
            } else if (room_ && link == LinkState::Closed) {
                finish(MeetingEnd::FriendLeft);
            } else if (inStage >= limits_.hostWaitMs) {
                finish(MeetingEnd::NobodyCame);
            }
            break;
        case MeetingStage::Connecting:
            if (room_ && link == LinkState::Failed) {
                finishRoom();
            } else if (room_ && link == LinkState::Closed) {
                // One meeting a code: the ICE path was found, and ENet over it did not answer.
                finish(MeetingEnd::NoAnswer);
            } else if (link == LinkState::Failed) {
                problem_ = link_->lastError();
                finish(MeetingEnd::UnknownName);
            } else if (link == LinkState::Closed || attemptOver(link, nowMs)) {
                if (attempt_ >= limits_.attempts) {
                    finish(MeetingEnd::NoAnswer);
                } else {
                    startAttempt(nowMs);
                }
            }
            break;
        case MeetingStage::Greeting:
            if (link != LinkState::Connected || inStage >= limits_.greetingMs) {
                if (settings_.role == OnlineRole::Host) {
                    // Whoever it was never said who they are: wait for the next player.
                    link_->dropPeer();
                    stage_ = MeetingStage::Waiting;
                    stageStart_ = nowMs;
                } else {
                    finish(link == LinkState::Connected ? MeetingEnd::NoAnswer : MeetingEnd::Lost);
                }
            }
            break;
        case MeetingStage::Synchronising:
            if (link != LinkState::Connected) {
                finish(MeetingEnd::OpponentLeft);
            } else if (inStage >= limits_.synchroniseMs) {
                finish(MeetingEnd::Lost);
            }
            break;
        case MeetingStage::Ready:
            if (link != LinkState::Connected) finish(MeetingEnd::OpponentLeft);
            break;
        case MeetingStage::Ended:
            break;
    }
}

void PeerConnection::handle(const ConnectMessage& m, int64_t nowMs) {
    const bool sameProtocol = m.protocol == settings_.protocol;
    switch (m.kind) {
        case ConnectKind::Hello:
            if (settings_.role != OnlineRole::Host || stage_ != MeetingStage::Greeting) return;
            otherVersion_ = m.version;
            if (!sameProtocol) {
                ConnectMessage no;
                no.kind = ConnectKind::Refusal;
                no.protocol = settings_.protocol;
                no.version = settings_.version;
                no.reason = RefusalReason::OtherProtocol;
                link_->send(encodeConnectMessage(no), Delivery::Reliable);
                finish(MeetingEnd::OtherProtocol);
                return;
            }
            sendConnect(ConnectKind::Welcome, Delivery::Reliable);
            stage_ = MeetingStage::Synchronising;
            stageStart_ = nowMs;
            break;
        case ConnectKind::Welcome:
            if (settings_.role != OnlineRole::Guest || stage_ != MeetingStage::Greeting) return;
            otherVersion_ = m.version;
            stage_ = MeetingStage::Synchronising;
            stageStart_ = nowMs;
            break;
        case ConnectKind::Refusal:
            if (settings_.role != OnlineRole::Guest) return;
            otherVersion_ = m.version;
            finish(!sameProtocol || m.reason == RefusalReason::OtherProtocol
                       ? MeetingEnd::OtherProtocol
                       : MeetingEnd::GameRunning);
            break;
        case ConnectKind::Ping:
            if (stage_ == MeetingStage::Synchronising || stage_ == MeetingStage::Ready) {
                sendConnect(ConnectKind::Pong, Delivery::Unreliable, m.stamp);
            }
            break;
        case ConnectKind::Pong: {
            const int64_t sent = static_cast<int64_t>(m.stamp);
            const int64_t trip = (nowMs & 0xFFFFFFFF) - sent;
            if (trip < 0 || trip > mostPlausibleRoundTripMs) return;
            roundTrips_.push_back(static_cast<int>(trip));
            if (roundTrips_.size() > roundTripsKept) roundTrips_.erase(roundTrips_.begin());
            break;
        }
        case ConnectKind::Ready:
            if (stage_ == MeetingStage::Synchronising || stage_ == MeetingStage::Greeting) {
                otherDelay_ = m.inputDelay;
            }
            break;
        case ConnectKind::RoundStart:
        case ConnectKind::Rematch:
            break;  // kept for the round (see step)
    }
}

void PeerConnection::synchronise(int64_t nowMs) {
    const int every = stage_ == MeetingStage::Ready ? readyPingEveryMs : limits_.pingEveryMs;
    if (nowMs - lastPing_ >= every) {
        lastPing_ = nowMs;
        sendConnect(ConnectKind::Ping, Delivery::Unreliable,
                    static_cast<uint32_t>(nowMs & 0xFFFFFFFF));
    }
    if (stage_ != MeetingStage::Synchronising) return;
    if (!readySent_ && static_cast<int>(roundTrips_.size()) >= limits_.pingsWanted) {
        readySent_ = true;
        const int wish = settings_.inputDelay >= 0
                             ? std::min(settings_.inputDelay, largestInputDelay)
                             : inputDelayForRoundTrip(roundTripMs());
        agreedDelay_ = wish;
        sendConnect(ConnectKind::Ready, Delivery::Reliable, 0, static_cast<uint8_t>(wish));
    }
    if (readySent_ && otherDelay_ >= 0) {
        agreedDelay_ = std::max(agreedDelay_, otherDelay_);
        stage_ = MeetingStage::Ready;
        stageStart_ = nowMs;
    }
}

}  // namespace quindle::online
