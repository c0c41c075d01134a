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
#include "online/match_protocol.h"
#include "online/match_session.h"
#include "online/net_address.h"
#include "online/peer_connection.h"
#include "online/room_code.h"
#include "online/rollback_session.h"
#include "platform/net_link.h"

namespace quindle::trace {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t meetingWaitMs = 60000;
// A round longer than this, in real time, is given up.
constexpr int64_t roundWaitMs = 600000;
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
    int lostCount = 0;           // times the link fell silent long enough to show it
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
            if (const auto code = online::parseRoomCode(next)) {
                o.code = *code;
                continue;
            }
            const auto address = online::parseJoinAddress(next, defaultOnlinePort);
            if (!address) return std::nullopt;
            o.address = address->host;
            o.port = address->port;
        } else if (a == "--meeting-server") {
            const auto address = online::parseJoinAddress(next, defaultMeetingPort);
            if (!address) return std::nullopt;
            o.meetingServer = address->host;
            o.meetingPort = address->port;
        } else if (a == "--meeting-ca" && *next) {
            o.meetingCa = next;
        } else if (a == "--rounds" && readInt(next, 1, 10000, v)) {
            o.rounds = static_cast<int>(v);
        } else if (a == "--seed" && readInt(next, 0, 0x7fffffff, v)) {
            o.seed = static_cast<uint32_t>(v);
        } else if (a == "--delay" && readInt(next, 0, online::largestInputDelay, v)) {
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
    Peer(const PeerOptions& o, std::unique_ptr<NetLink> link, const online::MatchSetup& setup)
        : o_(o), link_(std::move(link)), setup_(setup) {}

    // Plays the match; true when every round agreed.
    bool play();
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
    void flush(online::MatchSession& match) {
        for (const auto& datagram : match.takeOutgoing()) {
            stats_.sentBytes += static_cast<int64_t>(datagram.bytes.size());
            link_->send(datagram.bytes, datagram.delivery);
        }
    }
    void pump(online::MatchSession& match, int64_t nowUs);
    void measure(const online::MatchSession& match, int64_t nowUs);
    void printRound(int round, const online::RollbackSession& session) const;
    void printStats(int round, const online::RollbackSession& session) const;
    int64_t gameUs() const { return (realMs() - startMs_) * 1000 * o_.speed; }

    PeerOptions o_;
    std::unique_ptr<NetLink> link_;
    online::MatchSetup setup_;
    int64_t startMs_ = realMs();
    RoundStats stats_;
    int64_t stallSinceMs_ = -1;
    int64_t lostSinceMs_ = -1;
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

void Peer::printRound(int round, const online::RollbackSession& session) const {
    const int32_t cap = o_.ticks > 0 ? o_.ticks : online::NetMessage::maxTick;
    const int32_t last =
        session.finished() ? session.confirmedTick() : std::min(session.confirmedTick(), cap - 1);
    const auto sum = session.confirmedChecksum(last);
    std::cout << "round " << round << " outcome " << (session.finished() ? session.outcome() : 0)
              << " ticks " << last + 1 << " checksum " << (sum ? *sum : 0u) << " rollbacks "
              << session.stats().rollbacks << std::endl;
    if (o_.stats) printStats(round, session);
}

void Peer::pump(online::MatchSession& match, int64_t nowUs) {
    link_->service(0);
    for (int i = 0; i < 256; ++i) {
        const auto bytes = link_->receive();
        if (!bytes) break;
        stats_.receivedBytes += static_cast<int64_t>(bytes->size());
        match.receive(bytes->data(), bytes->size(), nowUs);
    }
    // A goodbye comes after the other's last messages: those are taken first.
    if (link_->state() != LinkState::Connected) match.linkClosed(nowUs);
    flush(match);
}

// The longest stall and lead of the round, and when the game would show "CONNECTION LOST".
void Peer::measure(const online::MatchSession& match, int64_t nowUs) {
    const int64_t real = realMs();
    const bool running = match.stage() == online::MatchStage::Round;
    if (running && match.round()->stalled()) {
        if (stallSinceMs_ < 0) stallSinceMs_ = real;
        stats_.longestStallMs = std::max(stats_.longestStallMs, real - stallSinceMs_);
    } else {
        stallSinceMs_ = -1;
    }
    if (running) stats_.largestLead = std::max(stats_.largestLead, std::abs(match.round()->leadTicks()));
    if (match.lost(nowUs)) {
        if (lostSinceMs_ < 0) {
            lostSinceMs_ = real;
            ++stats_.lostCount;
            if (stats_.firstLostAtMs < 0) stats_.firstLostAtMs = wallMs();
        }
    } else if (lostSinceMs_ >= 0) {
        stats_.longestLostMs = std::max(stats_.longestLostMs, real - lostSinceMs_);
        lostSinceMs_ = -1;
    }
}

bool Peer::play() {
    using online::MatchStage;
    online::MatchSession match(setup_, gameUs());
    std::optional<online::Bot> bot;
    int playing = 0;  // the round whose session runs or ran last
    bool printed = true;
    const int64_t until = realMs() + roundWaitMs * o_.rounds;
    while (realMs() < until) {
        const int64_t now = gameUs();
        pump(match, now);
        if (match.stage() == MatchStage::Round) {
            online::RollbackSession& session = *match.round();
            while (match.tickDue(now)) {
                match.runTick(bot->decide(session.current()), now);
                if (o_.stats) stats_.tickWallMs.push_back(wallMs());
            }
        }
        // The tool always asks for the next round: its ask says it is done with this one.
        if (match.stage() == MatchStage::Result) match.askRematch(now);
        measure(match, now);
        match.step(now);
        flush(match);
        if (match.takeRoundBegan()) {
            playing = match.roundNumber();
            printed = false;
            const int player = match.localPlayer();
            bot.emplace(match.roundSeed().seed ^ static_cast<uint32_t>(player * 7919), player);
            stats_ = RoundStats{};
            stats_.beganMs = realMs();
            lostSinceMs_ = stallSinceMs_ = -1;
            if (o_.stats) std::cout << "begin round " << playing << std::endl;
        }
        (void)match.takeRoundEnded();
        // A round is over for both once the next one is under way or the match ended.
        const bool moved = match.roundNumber() > playing || match.stage() == MatchStage::Over;
        if (!printed && moved && match.stage() != MatchStage::Round) {
            printRound(playing, *match.round());
            printed = true;
        }
        if (match.stage() == MatchStage::Over) break;
        if (match.lastRoundEnd() == online::RoundEnd::OutOfSync) {
            if (!printed) printRound(playing, *match.round());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return match.ending() == online::MatchEnding::Finished &&
           match.lastRoundEnd() != online::RoundEnd::OutOfSync;
}

}  // namespace

// The end of a meeting by room code, as the tests look for it.
const char* meetingEndName(online::MeetingEnd end) {
    switch (end) {
        case online::MeetingEnd::NoMeetingServer:
            return "no meeting server";
        case online::MeetingEnd::BadCertificate:
            return "certificate not valid";
        case online::MeetingEnd::NoSuchCode:
            return "no game with that code";
        case online::MeetingEnd::GameRunning:
            return "a game is already running";
        case online::MeetingEnd::NoWayThrough:
            return "no way through the networks";
        case online::MeetingEnd::FriendLeft:
            return "your friend left before the game";
        case online::MeetingEnd::NobodyCame:
            return "nobody came";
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
    online::MeetingSettings settings;
    settings.role = o->host ? online::OnlineRole::Host : online::OnlineRole::Guest;
    settings.hostName = o->code.empty() ? o->address : o->code;
    settings.port = o->port;
    settings.inputDelay = o->delay;
    settings.meetingServer = o->meetingServer;
    online::MeetingLimits limits;
    limits.hostWaitMs = meetingWaitMs;
    std::optional<online::PeerConnection> meeting;
    if (!o->meetingServer.empty()) {
        RoomLinkSettings room;
        room.server = {o->meetingServer, o->meetingPort, o->meetingCa};
        room.forceRelay = o->forceRelay;
        room.newCode = [] {
            for (;;) {
                uint8_t bytes[32];
                if (!secureRandomBytes(bytes, sizeof bytes)) return std::string();
                if (auto code = online::roomCodeFromRandom(bytes, sizeof bytes)) return *code;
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
    while (meeting->stage() != online::MeetingStage::Ready &&
           meeting->stage() != online::MeetingStage::Ended && realMs() < until) {
        meeting->step(realMs());
        if (synchronisingAt < 0 && meeting->stage() == online::MeetingStage::Synchronising)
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
    if (meeting->stage() != online::MeetingStage::Ready) {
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
    online::MatchSetup setup;
    setup.host = o->host;
    setup.inputDelay = meeting->inputDelay();
    setup.roundTripMs = meeting->roundTripMs();
    // The host's seed for round K is the seed given plus K - 1, so a run is reproducible.
    const uint32_t seed = o->seed;
    setup.seeds = [seed](int round) {
        return online::RoundSeed{seed + static_cast<uint32_t>(round - 1), round % 2};
    };
    setup.clockRate = o->speed;
    setup.tickCap = o->ticks;
    setup.lastRound = o->rounds;
    Peer peer(*o, meeting->takeLink(), setup);
    const bool all = peer.play();
    peer.close();
    return all ? 0 : 1;
}

}  // namespace quindle::trace
