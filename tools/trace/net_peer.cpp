// quindle-trace --host / --join: a headless peer that plays bot rounds over the real link and
// prints one line a round. Every wait is bounded; the clock is the machine's, sped up by
// --speed on both sides alike. With --stats a second line a round tells how the link treated
// it: what went each way, the longest stall, the largest lead, the ticks run again, and when
// the game would have shown "CONNECTION LOST".
#include "net_peer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/bot.h"
#include "online/handshake.h"
#include "online/net_address.h"
#include "online/peer_connection.h"
#include "online/room_code.h"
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
// The game holds its round and shows "CONNECTION LOST" after this long without a message.
constexpr int64_t lostAfterMs = 1000;
// The host says goodbye first, after a short linger; the guest waits for that goodbye, so its
// word that it finished the last round still gets through when it was lost on the way and the
// link, after a cut, is slow to send it again.
constexpr int64_t hostLingerMs = 500;
constexpr int64_t guestLingerMs = 8000;

struct PeerOptions {
    bool host = false;
    uint16_t port = 0;
    std::string address;
    int rounds = 1;
    uint32_t seed = 1;
    int delay = -1;
    int speed = 1;
    int ticks = 0;  // 0: no cap
    bool stats = false;
    // Meeting by a room code: the host makes a room (no port), the guest joins by its code.
    std::string code;
    std::string meetingServer;
    uint16_t meetingPort = defaultMeetingPort;
    std::string meetingCa;
    bool forceRelay = false;
    bool verbose = false;
};

// What --stats prints about one round; times are real milliseconds, whatever the speed.
struct RoundStats {
    int64_t beganMs = 0;
    int64_t sentBytes = 0;  // our messages, round and connection ones alike
    int64_t receivedBytes = 0;
    int64_t longestStallMs = 0;
    double largestLead = 0.0;
    int lostCount = 0;           // times the link fell silent for longer than lostAfterMs
    int64_t firstLostAtMs = -1;  // wall clock (ms since the epoch) of the first
    int64_t longestLostMs = 0;   // from showing "CONNECTION LOST" to the next message
    // When each tick first ran, on the wall clock: a script sets the two sides' beside each
    // other for how far one truly ran ahead of the other.
    std::vector<int64_t> tickWallMs;
};

int64_t realMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// The wall clock, so a script can set these times beside the moment it cut the link.
int64_t wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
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
        if (a == "--stats" || a == "--force-relay" || a == "--verbose") {
            (a == "--stats" ? o.stats : a == "--verbose" ? o.verbose : o.forceRelay) = true;
            continue;
        }
        // --host without a port hosts a room on the meeting server.
        if (a == "--host" && (i + 1 >= argc || argv[i + 1][0] == '-')) {
            o.host = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* next = argv[++i];
        if (a == "--host" && readInt(next, 1, 65535, v)) {
            o.host = true;
            o.port = static_cast<uint16_t>(v);
        } else if (a == "--join") {
            // A code has neither full stop nor colon; an address that has neither is a name.
            if (const auto code = parseRoomCode(next)) {
                o.code = *code;
                continue;
            }
            const auto address = parseJoinAddress(next, defaultOnlinePort);
            if (!address) return std::nullopt;
            o.address = address->host;
            o.port = address->port;
        } else if (a == "--meeting-server") {
            const auto address = parseJoinAddress(next, defaultMeetingPort);
            if (!address) return std::nullopt;
            o.meetingServer = address->host;
            o.meetingPort = address->port;
        } else if (a == "--meeting-ca" && *next) {
            o.meetingCa = next;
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
    const bool byRoom = !o.code.empty() || (o.host && o.port == 0);
    if (byRoom != !o.meetingServer.empty()) return std::nullopt;
    if (!byRoom && o.port == 0) return std::nullopt;
    return o;
}

class Peer {
public:
    Peer(const PeerOptions& o, std::unique_ptr<NetLink> link, int delay, int roundTripMs)
        : o_(o), link_(std::move(link)), delay_(delay), roundTripMs_(roundTripMs) {}

    // True when the round agreed.
    bool playRound(int round);
    // What is queued still goes out before the goodbye: the other side may be waiting for it.
    void close() {
        const int64_t until = realMs() + (o_.host ? hostLingerMs : guestLingerMs);
        while (realMs() < until && link_->state() == LinkState::Connected) {
            link_->service(1);
            while (link_->receive()) {
            }
        }
        link_->close();
    }

private:
    void send(ConnectKind kind, int round, uint32_t seed = 0, uint8_t parity = 0,
              Delivery delivery = Delivery::Reliable) {
        ConnectMessage m;
        m.kind = kind;
        m.version = thisGameVersion();
        m.round = static_cast<uint16_t>(round);
        m.seed = seed;
        m.parity = parity;
        sendBytes(encodeConnectMessage(m), delivery);
    }
    void sendBytes(const std::vector<uint8_t>& bytes, Delivery delivery) {
        stats_.sentBytes += static_cast<int64_t>(bytes.size());
        link_->send(bytes, delivery);
    }
    void printStats(int round, const online::RollbackSession& session) const;
    // Services the link; round messages go to the session, if any.
    void pump(online::RollbackSession* session, int64_t nowUs);
    int64_t gameUs() const { return (realMs() - startMs_) * 1000 * o_.speed; }

    PeerOptions o_;
    std::unique_ptr<NetLink> link_;
    int delay_;
    int roundTripMs_;  // measured while the two met
    int64_t startMs_ = realMs();
    int64_t heardMs_ = realMs();
    std::optional<ConnectMessage> start_;
    int doneRound_ = 0;  // the last round the other side said it had finished
    RoundStats stats_;
};

// With --stats, `begin round K` as a round starts, and after its round line: `stats round K
// seconds S sent B received B stall_ms M lead L again_p99 P again H0,...,H8 lost N lost_at_ms W
// lost_for_ms D desync_tick T` (`again` counts the new ticks by how many ticks were run again
// before them, 8 and more at 8; T is the first tick whose checksums differed, -1 none), then
// `tick_times round K first_ms W steps D1,D2,...`: tick 0 first ran at wall clock W (ms since
// the epoch), tick k Dk ms after tick k - 1.
void Peer::printStats(int round, const online::RollbackSession& session) const {
    const auto& again = session.stats().runAgainPerTick;
    int64_t all = 0;
    for (const int64_t n : again) all += n;
    // The least count that at least 99 in 100 new ticks stay within.
    size_t p99 = 0;
    for (int64_t seen = 0; p99 < again.size(); ++p99) {
        seen += again[p99];
        if (all == 0 || seen * 100 >= all * 99) break;
    }
    std::cout << "stats round " << round << " seconds "
              << static_cast<double>(realMs() - stats_.beganMs) / 1000.0 << " sent "
              << stats_.sentBytes << " received " << stats_.receivedBytes << " stall_ms "
              << stats_.longestStallMs << " lead " << std::round(stats_.largestLead * 100) / 100
              << " again_p99 " << p99 << " again ";
    for (size_t i = 0; i < again.size(); ++i) std::cout << (i ? "," : "") << again[i];
    std::cout << " lost " << stats_.lostCount << " lost_at_ms " << stats_.firstLostAtMs
              << " lost_for_ms " << stats_.longestLostMs << " desync_tick "
              << session.stats().firstDesyncTick << std::endl;
    std::cout << "tick_times round " << round << " first_ms "
              << (stats_.tickWallMs.empty() ? -1 : stats_.tickWallMs.front()) << " steps ";
    for (size_t i = 1; i < stats_.tickWallMs.size(); ++i) {
        std::cout << (i > 1 ? "," : "") << stats_.tickWallMs[i] - stats_.tickWallMs[i - 1];
    }
    std::cout << std::endl;
}

void Peer::pump(online::RollbackSession* session, int64_t nowUs) {
    link_->service(0);
    for (int i = 0; i < 256; ++i) {
        const auto bytes = link_->receive();
        if (!bytes) break;
        heardMs_ = realMs();
        stats_.receivedBytes += static_cast<int64_t>(bytes->size());
        if (const auto m = decodeConnectMessage(*bytes)) {
            if (m->kind == ConnectKind::RoundStart && !(start_ && start_->round > m->round))
                start_ = m;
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
        // A copy unreliable as well, as the game sends it: a lost start is not waited for.
        send(ConnectKind::RoundStart, round, seed, static_cast<uint8_t>(parity),
             Delivery::Unreliable);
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
    stats_ = RoundStats{};
    stats_.beganMs = startMs_;
    if (o_.stats) std::cout << "begin round " << round << std::endl;
    const int64_t firstTickUs =
        gameUs() + (o_.host ? int64_t{hostStartWaitMs(roundTripMs_)} * 1000 * o_.speed : 0);
    online::RollbackSession session(setup, firstTickUs);
    online::Bot bot(seed ^ static_cast<uint32_t>(setup.localPlayer * 7919), setup.localPlayer);
    const int32_t cap = o_.ticks > 0 ? o_.ticks : online::NetMessage::maxTick;
    auto done = [&] { return session.finished() || session.confirmedTick() >= cap - 1; };
    bool saidDone = false;
    int64_t stallSinceMs = -1;
    int64_t lostSinceMs = -1;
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
            while (session.tickDue(now)) {
                session.runTick(bot.decide(session.current()), now);
                if (o_.stats) stats_.tickWallMs.push_back(wallMs());
            }
        } else if (!saidDone) {
            send(ConnectKind::Rematch, round + 1);
            saidDone = true;
        }
        if (session.messageDue(now)) sendBytes(session.takeMessage(now), Delivery::Unreliable);
        const int64_t real = realMs();
        if (!done() && session.stalled()) {
            if (stallSinceMs < 0) stallSinceMs = real;
            stats_.longestStallMs = std::max(stats_.longestStallMs, real - stallSinceMs);
        } else {
            stallSinceMs = -1;
        }
        if (!done())
            stats_.largestLead = std::max(stats_.largestLead, std::abs(session.leadTicks()));
        if (real - heardMs_ > lostAfterMs) {
            if (lostSinceMs < 0) {
                lostSinceMs = real;
                ++stats_.lostCount;
                if (stats_.firstLostAtMs < 0) stats_.firstLostAtMs = wallMs();
            }
        } else if (lostSinceMs >= 0) {
            stats_.longestLostMs = std::max(stats_.longestLostMs, heardMs_ - lostSinceMs);
            lostSinceMs = -1;
        }
        // The host's start of the next round says it is done with this one as well, when it
        // comes before the host's own word (that one lost and sent again).
        const bool nextStarted = start_ && start_->round > round;
        if (saidDone && (doneRound_ >= round || nextStarted)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool agreed = saidDone && (doneRound_ >= round || (start_ && start_->round > round)) &&
                        session.stats().firstDesyncTick < 0;
    const int32_t last =
        session.finished() ? session.confirmedTick() : std::min(session.confirmedTick(), cap - 1);
    const auto sum = session.confirmedChecksum(last);
    std::cout << "round " << round << " outcome " << (session.finished() ? session.outcome() : 0)
              << " ticks " << last + 1 << " checksum " << (sum ? *sum : 0u) << " rollbacks "
              << session.stats().rollbacks << std::endl;
    if (o_.stats) printStats(round, session);
    return agreed;
}

}  // namespace

// The end of a meeting by room code, as the tests look for it.
const char* meetingEndName(MeetingEnd end) {
    switch (end) {
        case MeetingEnd::NoMeetingServer: return "no meeting server";
        case MeetingEnd::BadCertificate: return "certificate not valid";
        case MeetingEnd::NoSuchCode: return "no game with that code";
        case MeetingEnd::GameRunning: return "a game is already running";
        case MeetingEnd::NoWayThrough: return "no way through the networks";
        case MeetingEnd::FriendLeft: return "your friend left before the game";
        case MeetingEnd::NobodyCame: return "nobody came";
        default: return "no answer";
    }
}

bool isNetPeerCall(int argc, char** argv) {
    return argc >= 2 && (std::string(argv[1]) == "--host" || std::string(argv[1]) == "--join");
}

int runNetPeer(int argc, char** argv) {
    const auto o = parse(argc, argv);
    if (!o) {
        std::cerr << "usage: quindle-trace --host PORT --rounds N --seed S [--delay D] "
                     "[--speed X] [--ticks T] [--stats]\n"
                     "       quindle-trace --join HOST:PORT --rounds N [--speed X] [--ticks T] "
                     "[--stats]\n"
                     "       quindle-trace --host --meeting-server HOST[:PORT] [--meeting-ca FILE] "
                     "[--force-relay] [--verbose] --rounds N --seed S ...\n"
                     "       quindle-trace --join CODE --meeting-server HOST[:PORT] "
                     "[--meeting-ca FILE] [--force-relay] [--verbose] --rounds N ...\n";
        return 2;
    }
    MeetingSettings settings;
    settings.role = o->host ? OnlineRole::Host : OnlineRole::Guest;
    settings.hostName = o->code.empty() ? o->address : o->code;
    settings.port = o->port;
    settings.delayOverride = o->delay;
    settings.meetingServer = o->meetingServer;
    MeetingLimits limits;
    limits.hostWaitMs = meetingWaitMs;
    std::optional<PeerConnection> meeting;
    if (!o->meetingServer.empty()) {
        RoomLinkSettings room;
        room.server = {o->meetingServer, o->meetingPort, o->meetingCa};
        room.forceRelay = o->forceRelay;
        room.newCode = [] {
            for (;;) {
                uint8_t bytes[32];
                if (!secureRandomBytes(bytes, sizeof bytes)) return std::string();
                if (auto code = roomCodeFromRandom(bytes, sizeof bytes)) return *code;
            }
        };
        std::unique_ptr<RoomLink> link = createRoomLink(room);
        if (!link) {
            std::cerr << "quindle-trace: this build has no network link\n";
            return 2;
        }
        meeting.emplace(std::move(link), settings, realMs(), limits);
    } else {
        std::unique_ptr<NetLink> link = createUdpLink();
        if (!link) {
            std::cerr << "quindle-trace: this build has no network link\n";
            return 2;
        }
        meeting.emplace(std::move(link), settings, realMs(), limits);
    }
    const int64_t until = realMs() + meetingWaitMs + 10000;
    bool codeShown = false;
    const int64_t began = realMs();
    int64_t synchronisingAt = -1;  // when the path was up and the greeting done
    while (meeting->stage() != MeetingStage::Ready && meeting->stage() != MeetingStage::Ended &&
           realMs() < until) {
        meeting->step(realMs());
        if (synchronisingAt < 0 && meeting->stage() == MeetingStage::Synchronising)
            synchronisingAt = realMs();
        if (!codeShown && !meeting->roomCode().empty()) {
            codeShown = true;
            std::cout << "room code " << meeting->roomCode() << std::endl;
        }
        if (meeting->byRoom()) {
            // The room link waits for its own traffic; the direct link is stepped each 1 ms.
            if (NetLink* link = meeting->link()) link->service(1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (meeting->stage() != MeetingStage::Ready) {
        std::cerr << "quindle-trace: the two sides did not meet";
        if (meeting->byRoom()) std::cerr << " (" << meetingEndName(meeting->end()) << ")";
        if (!meeting->problem().empty()) std::cerr << ": " << meeting->problem();
        std::cerr << '\n';
        return 1;
    }
    if (meeting->byRoom() && o->verbose) {
        std::cerr << "quindle-trace: synchronising after " << synchronisingAt - began
                  << " ms, met in " << realMs() - began << " ms; path "
                  << meeting->chosenPath() << (meeting->relayed() ? " (relayed)" : "") << '\n';
    }
    Peer peer(*o, meeting->takeLink(), meeting->inputDelay(), meeting->roundTripMs());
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
