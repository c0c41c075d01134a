// quindle-trace --host / --join: a headless peer that plays bot rounds over the real link and
// prints one line a round. Every wait is bounded; the clock is the machine's, sped up by
// --speed on both sides alike.
#include "net_peer.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "online/bot.h"
#include "online/handshake.h"
#include "online/net_address.h"
#include "online/peer_connection.h"
#include "online/rollback_session.h"
#include "platform/net_link.h"

namespace quindle::trace {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t meetingWaitMs = 60000;
// A round's start or the other's end of a round is waited for this long (real time).
constexpr int64_t barrierWaitMs = 30000;
// A round longer than this, in real time, is given up.
constexpr int64_t roundWaitMs = 600000;
constexpr int64_t silentMs = 6000;
constexpr int64_t lingerMs = 500;

struct PeerOptions {
    bool host = false;
    uint16_t port = 0;
    std::string address;
    int rounds = 1;
    uint32_t seed = 1;
    int delay = -1;
    int speed = 1;
    int ticks = 0;  // 0: no cap
};

int64_t realMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

bool readInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= lo && out <= hi;
}

std::optional<PeerOptions> parse(int argc, char** argv) {
    PeerOptions o;
    long v = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const char* next = argv[++i];
        if (a == "--host" && readInt(next, 1, 65535, v)) {
            o.host = true;
            o.port = static_cast<uint16_t>(v);
        } else if (a == "--join") {
            const auto address = parseJoinAddress(next, defaultOnlinePort);
            if (!address) return std::nullopt;
            o.address = address->host;
            o.port = address->port;
        } else if (a == "--rounds" && readInt(next, 1, 10000, v)) {
            o.rounds = static_cast<int>(v);
        } else if (a == "--seed" && readInt(next, 0, 0x7fffffff, v)) {
            o.seed = static_cast<uint32_t>(v);
        } else if (a == "--delay" && readInt(next, 0, 3, v)) {
            o.delay = static_cast<int>(v);
        } else if (a == "--speed" && readInt(next, 1, 64, v)) {
            o.speed = static_cast<int>(v);
        } else if (a == "--ticks" && readInt(next, 1, 1 << 24, v)) {
            o.ticks = static_cast<int>(v);
        } else {
            return std::nullopt;
        }
    }
    if (o.port == 0) return std::nullopt;
    return o;
}

class Peer {
public:
    Peer(const PeerOptions& o, std::unique_ptr<NetLink> link, int delay)
        : o_(o), link_(std::move(link)), delay_(delay) {}

    // True when the round agreed.
    bool playRound(int round);
    // What is queued still goes out before the goodbye: the other side may be waiting for it.
    void close() {
        const int64_t until = realMs() + lingerMs;
        while (realMs() < until && link_->state() == LinkState::Connected) {
            link_->service(1);
            while (link_->receive()) {
            }
        }
        link_->close();
    }

private:
    void send(ConnectKind kind, int round, uint32_t seed = 0, uint8_t parity = 0) {
        ConnectMessage m;
        m.kind = kind;
        m.version = thisGameVersion();
        m.round = static_cast<uint16_t>(round);
        m.seed = seed;
        m.parity = parity;
        link_->send(encodeConnectMessage(m), Delivery::Reliable);
    }
    // Services the link; round messages go to the session, if any.
    void pump(online::RollbackSession* session, int64_t nowUs);
    int64_t gameUs() const { return (realMs() - startMs_) * 1000 * o_.speed; }

    PeerOptions o_;
    std::unique_ptr<NetLink> link_;
    int delay_;
    int64_t startMs_ = realMs();
    int64_t heardMs_ = realMs();
    std::optional<ConnectMessage> start_;
    int doneRound_ = 0;  // the last round the other side said it had finished
};

void Peer::pump(online::RollbackSession* session, int64_t nowUs) {
    link_->service(0);
    for (int i = 0; i < 256; ++i) {
        const auto bytes = link_->receive();
        if (!bytes) break;
        heardMs_ = realMs();
        if (const auto m = decodeConnectMessage(*bytes)) {
            if (m->kind == ConnectKind::RoundStart) start_ = m;
            if (m->kind == ConnectKind::Rematch) doneRound_ = m->round - 1;
            continue;
        }
        if (session) session->receive(bytes->data(), bytes->size(), nowUs);
    }
}

bool Peer::playRound(int round) {
    // The start: the host's seed for round K is the seed given plus K - 1.
    uint32_t seed = o_.seed + static_cast<uint32_t>(round - 1);
    int32_t parity = round % 2;
    if (o_.host) {
        send(ConnectKind::RoundStart, round, seed, static_cast<uint8_t>(parity));
    } else {
        const int64_t until = realMs() + barrierWaitMs;
        while (!(start_ && start_->round == round) && realMs() < until &&
               link_->state() == LinkState::Connected) {
            pump(nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!(start_ && start_->round == round)) return false;
        seed = start_->seed;
        parity = start_->parity;
    }
    online::SessionSetup setup;
    setup.seed = seed;
    setup.parity = parity;
    setup.localPlayer = o_.host ? 1 : 2;
    setup.inputDelay = delay_;
    startMs_ = realMs();
    heardMs_ = realMs();
    online::RollbackSession session(setup, gameUs());
    online::Bot bot(seed ^ static_cast<uint32_t>(setup.localPlayer * 7919), setup.localPlayer);
    const int32_t cap = o_.ticks > 0 ? o_.ticks : online::NetMessage::maxTick;
    auto done = [&] { return session.finished() || session.confirmedTick() >= cap - 1; };
    bool saidDone = false;
    const int64_t until = realMs() + roundWaitMs;
    // Until both sides are done with the round: this side keeps answering, so the other
    // confirms its last ticks too.
    while (realMs() < until && realMs() - heardMs_ < silentMs) {
        const int64_t now = gameUs();
        pump(&session, now);
        // A goodbye comes after the other's last messages: those are taken first.
        if (link_->state() != LinkState::Connected) break;
        if (session.stats().firstDesyncTick >= 0) break;
        if (!done()) {
            while (session.tickDue(now)) session.runTick(bot.decide(session.current()), now);
        } else if (!saidDone) {
            send(ConnectKind::Rematch, round + 1);
            saidDone = true;
        }
        if (session.messageDue(now)) link_->send(session.takeMessage(now), Delivery::Unreliable);
        if (saidDone && doneRound_ >= round) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool agreed = saidDone && doneRound_ >= round && session.stats().firstDesyncTick < 0;
    const int32_t last =
        session.finished() ? session.confirmedTick() : std::min(session.confirmedTick(), cap - 1);
    const auto sum = session.confirmedChecksum(last);
    std::cout << "round " << round << " outcome " << (session.finished() ? session.outcome() : 0)
              << " ticks " << last + 1 << " checksum " << (sum ? *sum : 0u) << " rollbacks "
              << session.stats().rollbacks << std::endl;
    return agreed;
}

}  // namespace

bool isNetPeerCall(int argc, char** argv) {
    return argc >= 2 && (std::string(argv[1]) == "--host" || std::string(argv[1]) == "--join");
}

int runNetPeer(int argc, char** argv) {
    const auto o = parse(argc, argv);
    if (!o) {
        std::cerr << "usage: quindle-trace --host PORT --rounds N --seed S [--delay D] "
                     "[--speed X] [--ticks T]\n"
                     "       quindle-trace --join HOST:PORT --rounds N [--speed X] [--ticks T]\n";
        return 2;
    }
    std::unique_ptr<NetLink> link = createUdpLink();
    if (!link) {
        std::cerr << "quindle-trace: this build has no network link\n";
        return 2;
    }
    MeetingSettings settings;
    settings.role = o->host ? OnlineRole::Host : OnlineRole::Guest;
    settings.hostName = o->address;
    settings.port = o->port;
    settings.delayOverride = o->delay;
    MeetingLimits limits;
    limits.hostWaitMs = meetingWaitMs;
    PeerConnection meeting(std::move(link), settings, realMs(), limits);
    const int64_t until = realMs() + meetingWaitMs + 10000;
    while (meeting.stage() != MeetingStage::Ready && meeting.stage() != MeetingStage::Ended &&
           realMs() < until) {
        meeting.step(realMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (meeting.stage() != MeetingStage::Ready) {
        std::cerr << "quindle-trace: the two sides did not meet";
        if (!meeting.problem().empty()) std::cerr << ": " << meeting.problem();
        std::cerr << '\n';
        return 1;
    }
    Peer peer(*o, meeting.takeLink(), meeting.inputDelay());
    bool all = true;
    for (int k = 1; k <= o->rounds; ++k) {
        if (!peer.playRound(k)) {
            all = false;
            break;
        }
    }
    peer.close();
    return all ? 0 : 1;
}

}  // namespace quindle::trace
