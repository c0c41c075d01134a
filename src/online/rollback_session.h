// One side of a network round: it runs the round at once on its own player's input, guesses
// the other's, and when the real input differs from a guess loads the snapshot of that tick and
// runs the ticks again. It sees no socket and no clock: it is given the local inputs, the bytes
// that arrive from the other side and the time, and it says which tick to run, what to send,
// what to show and what to play.
//
// A driver's loop, at any rate it likes:
//     for each datagram that arrived:   session.receive(bytes, size, now)
//     while (session.tickDue(now))       session.runTick(input read now, now)
//     if (session.messageDue(now))       send(session.takeMessage(now))
//     play session.takeCues(); draw session.current(); show stalled(), roundTripMs()
// Both sides are set up with the same seed, parity and input delay. When the round as run
// here has an outcome (current().round.outcome) no tick is due, but it may yet be corrected:
// the round is over for both sides only when finished(), so keep receiving and sending until
// then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "online/match_protocol.h"
#include "online/net_message.h"
#include "online/net_round.h"

namespace quindle::online {

struct SessionSetup {
    uint32_t seed = 1;
    int32_t parity = 0;   // the tick parity both sides start from
    int localPlayer = 1;  // 1 or 2: the player this side's input moves
    int inputDelay = 1;  // 0..3, the same on both sides: an input read for tick t acts at t + delay
};

struct SessionStats {
    int64_t ticksRun = 0;       // ticks run for the first time
    int64_t ticksRunAgain = 0;  // runs of ticks after a correction
    int64_t rollbacks = 0;
    int64_t messagesReceived = 0;
    int64_t malformedMessages = 0;  // dropped: out of bounds, or contradicting what is known
    int64_t checksumsCompared = 0;
    int32_t firstDesyncTick = -1;  // the first confirmed tick whose checksums differ
    int64_t slowedTicks = 0;       // ticks given a longer period by the time sync
    // How many ticks were run again between one new tick and the next, by count (8 and more
    // counted at 8).
    std::array<int64_t, 9> runAgainPerTick{};
};

class RollbackSession {
public:
    static constexpr int window = 8;                // at most this many ticks run on a guess
    static constexpr int64_t tickPeriodUs = online::tickPeriodUs;

    // The round starts at `nowUs` (microseconds on this side's own clock).
    RollbackSession(const SessionSetup& setup, int64_t nowUs);

    // ---- ticks ----
    // The number of the next tick to run (0 first).
    int32_t nextTick() const { return nextTick_; }
    // Its time has come, the window is not full and the round as run here goes on.
    bool tickDue(int64_t nowUs) const;
    // Runs nextTick(). `local` is this side's player's input read now; it acts inputDelay ticks
    // later. Does nothing unless tickDue.
    void runTick(TickInput local, int64_t nowUs);
    // The window is full: every guess allowed is spent, and no tick runs until the other's
    // inputs come.
    bool stalled() const;
    // The local time at which tickDue or messageDue may next turn true, for a driver that sleeps.
    int64_t nextWakeUs() const;

    // ---- messages ----
    void receive(const uint8_t* bytes, size_t size, int64_t nowUs);
    // A tick ran since the last message, or a tick period has passed without one.
    bool messageDue(int64_t nowUs) const;
    std::vector<uint8_t> takeMessage(int64_t nowUs);

    // ---- what to show and play ----
    // The round after the last tick run, guesses included: the state to draw.
    const NetSnapshot& current() const { return current_; }
    // Cues to play now, each once: a tick's first run plays its cues; a tick run again plays
    // only cues that earlier runs did not have, and only when at most two ticks old.
    std::vector<CueEvent> takeCues();
    // The round trip in milliseconds, -1 before it is measured: from an input's first sending
    // to its acknowledgement, smoothed, so it includes the other side's wait for its next
    // message (up to a tick).
    int roundTripMs() const;
    // How many ticks this side runs ahead of the other, as last estimated.
    double leadTicks() const { return lead_; }

    // ---- what both sides agree on ----
    // The last tick whose inputs of both players are known and whose run used them; -1 none.
    int32_t confirmedTick() const { return confirmed_; }
    // Checksums and inputs of ticks 0..confirmedTick().
    const std::vector<uint32_t>& confirmedChecksums() const { return confirmedSums_; }
    std::optional<uint32_t> confirmedChecksum(int32_t tick) const;
    const std::vector<TickInputs>& confirmedInputs() const { return confirmedInputs_; }
    // The confirmed round has its outcome: the round is over on both sides.
    bool finished() const { return outcome_ != RoundRunning; }
    int32_t outcome() const { return outcome_; }
    // The last confirmed state.
    const NetSnapshot& confirmedState() const { return confirmedState_; }
    const SessionSetup& setup() const { return setup_; }
    const SessionStats& stats() const { return stats_; }

    // Called once for the start (tick -1) at once, then once for every tick as it is
    // confirmed, with the state after it and what its last run did (its rolls included): a
    // record of the round as both sides agree on it. Set it before the first tick runs.
    using ConfirmedObserver =
        std::function<void(int32_t tick, const NetSnapshot& after, const TickEffects& run)>;
    void observeConfirmed(ConfirmedObserver observer);

private:
    static constexpr int ringSize = 16;
    struct Slot {
        NetSnapshot before;
        TickInputs used{};
        TickEffects effects;
        std::vector<CueEvent> played;
    };

    Slot& slot(int32_t tick) { return ring_[static_cast<size_t>(tick % ringSize)]; }
    const NetSnapshot& stateAfter(int32_t tick) const;
    TickInputs inputsFor(int32_t tick) const;
    TickInput remoteGuess() const;
    void runFirst(int32_t tick);
    void runAgainFrom(int32_t tick);
    void confirm();
    void compareChecksum(int32_t tick, uint32_t remote);
    int64_t periodNow() const;

    SessionSetup setup_;
    NetSnapshot current_;
    NetSnapshot confirmedState_;
    std::array<Slot, ringSize> ring_;
    int32_t nextTick_ = 0;

    std::vector<TickInput> local_;     // this side's inputs by tick
    std::vector<TickInput> remote_;    // the other side's inputs known, ticks 0..size-1
    std::vector<int64_t> firstSent_;  // when each local input first went out, -1 not yet
    int32_t remoteAck_ = -1;          // the other side has our inputs up to here

    int32_t confirmed_ = -1;
    int32_t outcome_ = RoundRunning;
    std::vector<uint32_t> confirmedSums_;
    std::vector<TickInputs> confirmedInputs_;
    std::array<std::pair<int32_t, uint32_t>, 64> remoteSums_{};  // (tick, checksum), tick -1 none
    ConfirmedObserver observer_;
    NetSnapshot start_;
    TickEffects startEffects_;

    std::vector<CueEvent> cues_;
    int64_t nextDueUs_ = 0;
    int64_t lastMessageUs_ = 0;
    bool tickSinceMessage_ = true;
    int64_t rttUs_ = -1;
    double lead_ = 0.0;
    int32_t newestRemoteTick_ = -1;
    int64_t runAgainSinceTick_ = 0;

    SessionStats stats_;
};

}  // namespace quindle::online
