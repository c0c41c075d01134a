// The rollback session: guesses, corrections, confirmation, cues, messages and time sync.
#include "online/rollback_session.h"

#include <algorithm>

namespace quindle::online {

namespace {

// Checksums are compared every this many confirmed ticks, and at the round's last: a message
// carries the newest such tick's checksum, again until a newer one is due, so a lost message
// costs nothing and the other 19 ticks cost no bytes.
constexpr int32_t checksumEvery = 20;
// The link keeps a side's messages in order, give or take a datagram held back a little: one
// sent this many ticks before the newest already heard is from another round of the other's
// (the next, begun while this side still listens for the end of this one).
constexpr int32_t staleTicks = 2 * RollbackSession::window;
// A cue that only a corrected run has is still worth hearing this many ticks late.
constexpr int32_t lateCueTicks = 2;
// The time sync: a side that estimates itself more than this many ticks ahead runs its ticks
// this much longer until it is not.
constexpr double leadAllowed = 0.5;
constexpr int64_t slowedPeriodUs = RollbackSession::tickPeriodUs * 11 / 10;
constexpr double leadSmoothing = 0.2;
constexpr int64_t rttSmoothingShift = 3;  // new = old + (sample - old) / 8

bool isDirection(InputAction a) { return a != InputAction::None && a != InputAction::Throw; }

}  // namespace

RollbackSession::RollbackSession(const SessionSetup& setup, int64_t nowUs) : setup_(setup) {
    setup_.inputDelay = std::clamp(setup_.inputDelay, 0, largestInputDelay);
    setup_.localPlayer = setup_.localPlayer == 2 ? 2 : 1;
    current_ = startNetRound(setup_.seed, setup_.parity, startEffects_);
    confirmedState_ = current_;
    start_ = current_;
    // No input can be read early enough for the first ticks of the delay: they are none on
    // both sides, and known.
    local_.assign(static_cast<size_t>(setup_.inputDelay), TickInput{});
    remote_.assign(static_cast<size_t>(setup_.inputDelay), TickInput{});
    firstSent_.assign(static_cast<size_t>(setup_.inputDelay), -1);
    remoteAck_ = setup_.inputDelay - 1;
    for (auto& r : remoteSums_) r.first = -1;
    nextDueUs_ = nowUs;
    lastMessageUs_ = nowUs;
}

void RollbackSession::observeConfirmed(ConfirmedObserver observer) {
    observer_ = std::move(observer);
    if (observer_) observer_(-1, start_, startEffects_);
}

// ---- ticks ----

bool RollbackSession::tickDue(int64_t nowUs) const {
    return current_.round.outcome == RoundRunning && !stalled() && nowUs >= nextDueUs_;
}

bool RollbackSession::stalled() const {
    return current_.round.outcome == RoundRunning &&
           nextTick_ - static_cast<int32_t>(remote_.size()) >= window;
}

int64_t RollbackSession::periodNow() const {
    return lead_ > leadAllowed ? slowedPeriodUs : tickPeriodUs;
}

int64_t RollbackSession::nextWakeUs() const {
    int64_t wake = lastMessageUs_ + tickPeriodUs;
    if (current_.round.outcome == RoundRunning && !stalled()) wake = std::min(wake, nextDueUs_);
    return wake;
}

void RollbackSession::runTick(TickInput local, int64_t nowUs) {
    if (!tickDue(nowUs)) return;
    const int32_t tick = nextTick_;
    local_.push_back(local);  // for tick + delay
    firstSent_.push_back(-1);

    // Lateness of less than a period is made up; a longer wait (a stall, a busy system) is
    // forgiven, so no burst of ticks follows it.
    if (nowUs - nextDueUs_ > tickPeriodUs) nextDueUs_ = nowUs;
    const int64_t period = periodNow();
    if (period != tickPeriodUs) ++stats_.slowedTicks;
    nextDueUs_ += period;

    stats_.runAgainPerTick[static_cast<size_t>(std::min<int64_t>(runAgainSinceTick_, 8))] += 1;
    runAgainSinceTick_ = 0;

    runFirst(tick);
    nextTick_ = tick + 1;
    ++stats_.ticksRun;
    tickSinceMessage_ = true;
    confirm();
}

TickInputs RollbackSession::inputsFor(int32_t tick) const {
    const TickInput mine = local_[static_cast<size_t>(tick)];
    const TickInput theirs = tick < static_cast<int32_t>(remote_.size())
                                ? remote_[static_cast<size_t>(tick)]
                                : remoteGuess();
    return setup_.localPlayer == 1 ? TickInputs{mine, theirs} : TickInputs{theirs, mine};
}

// The other player keeps on doing what it did last: the same direction again, but never a
// throw and never Esc, which are presses, not held.
TickInput RollbackSession::remoteGuess() const {
    if (remote_.empty()) return {};
    const TickInput last = remote_.back();
    return isDirection(last.action) ? TickInput{last.action, false} : TickInput{};
}

void RollbackSession::runFirst(int32_t tick) {
    Slot& s = slot(tick);
    s.before = current_;
    s.used = inputsFor(tick);
    tickNetRound(current_, s.used, s.effects);
    s.played = s.effects.cues;
    cues_.insert(cues_.end(), s.effects.cues.begin(), s.effects.cues.end());
}

void RollbackSession::runAgainFrom(int32_t from) {
    current_ = slot(from).before;
    const int32_t newest = nextTick_ - 1;
    for (int32_t t = from; t <= newest; ++t) {
        Slot& s = slot(t);
        s.before = current_;
        s.used = inputsFor(t);
        tickNetRound(current_, s.used, s.effects);
        // Cues matched one for one with those already played for this tick are not played
        // again; the rest only while they are fresh.
        std::vector<CueEvent> unmatched = s.played;
        for (const CueEvent& cue : s.effects.cues) {
            auto same = std::find_if(unmatched.begin(), unmatched.end(), [&](const CueEvent& c) {
                return c.player == cue.player && c.cue == cue.cue;
            });
            if (same != unmatched.end()) {
                unmatched.erase(same);
            } else if (newest - t <= lateCueTicks) {
                cues_.push_back(cue);
                s.played.push_back(cue);
            }
        }
    }
    ++stats_.rollbacks;
    stats_.ticksRunAgain += newest - from + 1;
    runAgainSinceTick_ += newest - from + 1;
}

const NetSnapshot& RollbackSession::stateAfter(int32_t tick) const {
    if (tick + 1 >= nextTick_) return current_;
    return ring_[static_cast<size_t>((tick + 1) % ringSize)].before;
}

void RollbackSession::confirm() {
    const int32_t known = std::min(static_cast<int32_t>(remote_.size()), nextTick_);
    while (outcome_ == RoundRunning && confirmed_ + 1 < known) {
        const int32_t tick = ++confirmed_;
        confirmedState_ = stateAfter(tick);
        const uint32_t sum = checksum(confirmedState_);
        confirmedSums_.push_back(sum);
        confirmedInputs_.push_back(slot(tick).used);
        outcome_ = confirmedState_.round.outcome;
        if (observer_) observer_(tick, confirmedState_, slot(tick).effects);
        const auto& remote = remoteSums_[static_cast<size_t>(tick) % remoteSums_.size()];
        if (remote.first == tick) compareChecksum(tick, remote.second);
    }
}

void RollbackSession::compareChecksum(int32_t tick, uint32_t remote) {
    ++stats_.checksumsCompared;
    if (remote != confirmedSums_[static_cast<size_t>(tick)] && stats_.firstDesyncTick < 0) {
        stats_.firstDesyncTick = tick;
    }
}

std::optional<uint32_t> RollbackSession::confirmedChecksum(int32_t tick) const {
    if (tick < 0 || tick > confirmed_) return std::nullopt;
    return confirmedSums_[static_cast<size_t>(tick)];
}

std::vector<CueEvent> RollbackSession::takeCues() {
    std::vector<CueEvent> out;
    out.swap(cues_);
    return out;
}

int RollbackSession::roundTripMs() const {
    return rttUs_ < 0 ? -1 : static_cast<int>((rttUs_ + 500) / 1000);
}

// ---- messages ----

void RollbackSession::receive(const uint8_t* bytes, size_t size, int64_t nowUs) {
    const std::optional<NetMessage> decoded = decodeMessage(bytes, size);
    const int32_t remoteCount = static_cast<int32_t>(remote_.size());
    // The other side runs at most a window past our inputs, and reads its inputs at most the
    // delay before they act: anything further on is not from a session like this one.
    const int32_t furthest = nextTick_ + setup_.inputDelay + window + largestInputDelay + 1;
    const auto reject = [this] { ++stats_.malformedMessages; };
    if (!decoded) return reject();
    const NetMessage& m = *decoded;
    const int32_t inputEnd = m.firstInputTick + static_cast<int32_t>(m.inputs.size());
    if (m.ackTick >= static_cast<int32_t>(local_.size()) || inputEnd > furthest ||
        m.senderTick > furthest || m.senderTick < newestRemoteTick_ - staleTicks)
        return reject();
    // Inputs already known must be the same again.
    for (int32_t t = m.firstInputTick; t < std::min(inputEnd, remoteCount); ++t) {
        if (!(m.inputs[static_cast<size_t>(t - m.firstInputTick)] ==
              remote_[static_cast<size_t>(t)]))
            return reject();
    }
    ++stats_.messagesReceived;

    // The round trip, from the first sending of the newest input it acknowledges.
    if (m.ackTick > remoteAck_) {
        const int64_t sent = firstSent_[static_cast<size_t>(m.ackTick)];
        if (sent >= 0 && nowUs >= sent) {
            const int64_t sample = nowUs - sent;
            rttUs_ = rttUs_ < 0 ? sample : rttUs_ + ((sample - rttUs_) >> rttSmoothingShift);
        }
        remoteAck_ = m.ackTick;
    }

    // How far ahead this side runs: its progress now against the other's tick when it sent,
    // carried forward by half the round trip.
    if (m.senderTick > newestRemoteTick_) {
        newestRemoteTick_ = m.senderTick;
        const double into =
            1.0 - static_cast<double>(nextDueUs_ - nowUs) / static_cast<double>(tickPeriodUs);
        const double mine = nextTick_ - 1 + std::clamp(into, 0.0, 1.0);
        const double oneWay = rttUs_ < 0 ? 0.0 : static_cast<double>(rttUs_) / 2.0;
        const double theirs = m.senderTick - 1 + oneWay / static_cast<double>(tickPeriodUs);
        lead_ += leadSmoothing * ((mine - theirs) - lead_);
    }

    // New inputs extend the known run; a gap waits for a message that fills it.
    int32_t firstWrong = -1;
    if (m.firstInputTick <= remoteCount) {
        for (int32_t t = remoteCount; t < inputEnd; ++t) {
            const TickInput in = m.inputs[static_cast<size_t>(t - m.firstInputTick)];
            remote_.push_back(in);
            if (t < nextTick_) {
                const TickInputs& used = slot(t).used;
                const TickInput guessed = used[setup_.localPlayer == 1 ? 1 : 0];
                if (!(guessed == in) && firstWrong < 0) firstWrong = t;
            }
        }
    }
    if (firstWrong >= 0) runAgainFrom(firstWrong);

    for (size_t i = 0; i < m.checksums.size(); ++i) {
        const int32_t tick = m.firstChecksumTick + static_cast<int32_t>(i);
        auto& entry = remoteSums_[static_cast<size_t>(tick) % remoteSums_.size()];
        if (entry.first == tick) continue;  // seen before
        entry = {tick, m.checksums[i]};
        if (tick <= confirmed_) compareChecksum(tick, m.checksums[i]);
    }
    confirm();
}

bool RollbackSession::messageDue(int64_t nowUs) const {
    if (tickSinceMessage_) return true;
    if (nowUs - lastMessageUs_ < tickPeriodUs) return false;
    // A tick about to run sends its own message: a side whose ticks the time sync stretches
    // sends one a tick, not two. A tick overdue (a driver holding the round) waits for none.
    const bool tickSoon =
        tickDue(nextDueUs_) && nextDueUs_ > nowUs && nextDueUs_ - nowUs < tickPeriodUs / 2;
    return !tickSoon;
}

std::vector<uint8_t> RollbackSession::takeMessage(int64_t nowUs) {
    NetMessage m;
    m.senderTick = nextTick_;
    m.ackTick = static_cast<int32_t>(remote_.size()) - 1;
    m.firstInputTick = std::max(remoteAck_ + 1, setup_.inputDelay);
    const int32_t end = std::min(static_cast<int32_t>(local_.size()),
                                 m.firstInputTick + static_cast<int32_t>(NetMessage::maxInputs));
    for (int32_t t = m.firstInputTick; t < end; ++t) {
        m.inputs.push_back(local_[static_cast<size_t>(t)]);
        int64_t& sent = firstSent_[static_cast<size_t>(t)];
        if (sent < 0) sent = nowUs;
    }
    if (m.inputs.empty()) m.firstInputTick = static_cast<int32_t>(local_.size());
    if (confirmed_ >= 0) {
        m.firstChecksumTick = finished() ? confirmed_ : confirmed_ - confirmed_ % checksumEvery;
        m.checksums.push_back(confirmedSums_[static_cast<size_t>(m.firstChecksumTick)]);
    }
    lastMessageUs_ = nowUs;
    tickSinceMessage_ = false;
    return encodeMessage(m);
}

}  // namespace quindle::online
