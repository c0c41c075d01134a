// One side of an online match: everything two linked games say to each other from the first
// round's start to the end of the match. Each round's start (sent twice: reliably, and once
// unreliably so a lost copy is not waited for), which start is taken, the 3 2 1, the round
// itself (a RollbackSession), the rematch wishes, the tally, leaving, a silent link, the
// host's wait before its first tick, the seeds of rounds and the round trip shown. Like the
// rollback session it sees no socket and no clock: it is given the datagrams that arrived, the
// player's wishes and the time, and it says what to send and what to show.
//
// A driver's loop, at any rate it likes:
//     for each datagram that arrived:  match.receive(bytes, size, now)
//     if the link closed:              match.linkClosed(now)
//     the player's wishes:             askRematch / leave / runTick while tickDue(now)
//     match.step(now); send every match.takeOutgoing()
//     draw by stage(), lost(now), countLeft(now), ...; at Over, say endingText(ending())
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/handshake.h"
#include "online/rollback_session.h"
#include "platform/net_link.h"

namespace quindle::online {

// The seed and tick parity of one round, chosen by the host.
struct RoundSeed {
    uint32_t seed = 1;
    int32_t parity = 0;
};

struct MatchSetup {
    bool host = true;     // the host plays player 1 and chooses every round's seed
    int inputDelay = 0;   // agreed while meeting
    int roundTripMs = 0;  // measured while meeting: the host's first tick waits half of it
    // Host only: the seed and parity of round `round` (1 and up).
    std::function<RoundSeed(int round)> seeds;
    // How many times faster than real time the clock given runs (the tools' --speed): every
    // wait of the match is that much longer on it, so it lasts as long in real time.
    int clockRate = 1;
    // A round whose confirmed ticks reach this many ends there without an outcome (the tools'
    // --ticks); 0: rounds end by their outcome only.
    int32_t tickCap = 0;
    // The match ends once both sides said they are done with this round; 0: it goes on until
    // a player leaves.
    int lastRound = 0;
};

enum class MatchStage {
    WaitingForStart,  // guest: the host's start of the round is to come
    CountIn,          // 3 2 1
    Round,            // the round runs
    Leaving,          // this player left the round: answering a moment, so the Esc is confirmed
    Result,           // the round's result and the rematch question
    Over,
};

enum class MatchEnding {
    None,
    ILeft,           // this player pressed Esc
    OpponentLeft,    // the other player pressed Esc, or their game said goodbye
    ConnectionLost,  // the other side was silent longer than the grace
    NobodyAnswered,  // the rematch question was open as long as it is
    Finished,        // the last round of a match of a fixed number of rounds
};

// How a round ended, for its result screen.
enum class RoundEnd {
    Outcome,    // by an outcome both sides confirmed
    OutOfSync,  // the checksums of a confirmed tick differ: not counted
    Capped,     // at the tick cap, without an outcome
};

// What the player is told at the end of a match, "" for nothing.
std::string endingText(MatchEnding ending);

class MatchSession {
public:
    struct Datagram {
        std::vector<uint8_t> bytes;
        Delivery delivery = Delivery::Reliable;
    };

    MatchSession(const MatchSetup& setup, int64_t nowUs);

    // ---- what comes in ----
    void receive(const uint8_t* bytes, size_t size, int64_t nowUs);
    // The link is no longer connected.
    void linkClosed(int64_t nowUs);
    // Space on the rematch question; nothing elsewhere.
    void askRematch(int64_t nowUs);
    // Esc anywhere but in a round (where Esc is an input of the round's).
    void leave(int64_t nowUs);
    // The round's next tick is due and the link is not lost.
    bool tickDue(int64_t nowUs) const;
    void runTick(TickInput local, int64_t nowUs);
    // Moves the match on by the time: stages, waits, and what falls due to be sent.
    void step(int64_t nowUs);

    // ---- what goes out ----
    std::vector<Datagram> takeOutgoing();
    // When step has something to do next, at the latest, for a driver that sleeps.
    int64_t nextWakeUs(int64_t nowUs) const;

    // ---- what to show ----
    MatchStage stage() const { return stage_; }
    MatchEnding ending() const { return ending_; }
    bool isHost() const { return setup_.host; }
    int localPlayer() const { return setup_.host ? 1 : 2; }
    int roundNumber() const { return round_; }
    RoundSeed roundSeed() const { return seed_; }
    // Nothing heard for longer than lostAfterUs; while so, a round holds.
    bool lost(int64_t nowUs) const;
    // The grace's whole seconds left, counted up: 5 4 3 2 1.
    int lostSecondsLeft(int64_t nowUs) const;
    // 3 2 1 during the count, 0 otherwise.
    int countLeft(int64_t nowUs) const;
    // The round trip in milliseconds, measured the same way on both sides (pings answered at
    // once, the middle of the last eight answers); the meeting's measure until the first.
    int roundTripMs() const;
    bool iAsked() const { return iAsked_; }
    bool otherAsked() const { return otherAsked_; }
    // The current round, or the last one until the next begins; nullptr before the first.
    const RollbackSession* round() const { return session_.get(); }
    RollbackSession* round() { return session_.get(); }
    RoundEnd lastRoundEnd() const { return lastEnd_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }
    // A round ended since the last call (true once per round): the driver keeps its replay.
    bool takeRoundEnded();
    // A round began since the last call (true once per round).
    bool takeRoundBegan();

private:
    int64_t scaled(int64_t us) const { return us * setup_.clockRate; }
    void send(ConnectMessage message, Delivery delivery = Delivery::Reliable);
    void startRound(int64_t nowUs);  // the host's start, sent
    void beginCount(const RoundSeed& seed, int64_t nowUs);
    void endRound(RoundEnd end, int64_t nowUs);
    void end(MatchEnding ending);
    void stepRound(int64_t nowUs);
    void takeConnect(const ConnectMessage& message, int64_t nowUs);

    MatchSetup setup_;
    MatchStage stage_;
    MatchEnding ending_ = MatchEnding::None;
    int round_ = 1;
    RoundSeed seed_;
    std::optional<ConnectMessage> pendingStart_;  // guest: a start not yet taken
    bool iAsked_ = false, otherAsked_ = false;
    int64_t askedAtUs_ = 0;
    int wins_ = 0, losses_ = 0;
    RoundEnd lastEnd_ = RoundEnd::Outcome;
    std::unique_ptr<RollbackSession> session_;
    bool roundEnded_ = false, roundBegan_ = false;
    bool escapeRun_ = false;  // this player's Esc went into a tick of this round

    int64_t stageSinceUs_ = 0;
    int64_t lastHeardUs_ = 0;
    int64_t backAfterSilenceUs_ = -1;  // when word came again after a silence
    int64_t nextPingUs_ = 0;
    std::array<int64_t, 8> rttSamples_{};  // the last answers' round trips, a ring
    size_t rttCount_ = 0;
    std::array<uint32_t, 8> pingsSent_{};  // stamps of the pings not yet answered
    size_t pingCount_ = 0;
    int64_t clockStartUs_ = 0;
    std::vector<Datagram> out_;
};

}  // namespace quindle::online
