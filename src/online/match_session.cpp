// The match session: stages, starts, wishes, the tally, silence, leaving and the round trip.
#include "online/match_session.h"

#include <algorithm>
#include <array>

#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "online/match_protocol.h"

namespace quindle::online {

std::string endingText(MatchEnding ending) {
    switch (ending) {
        case MatchEnding::OpponentLeft:
            return "YOUR OPPONENT LEFT";
        case MatchEnding::ConnectionLost:
            return "THE CONNECTION WAS LOST";
        case MatchEnding::NobodyAnswered:
            return "NOBODY ANSWERED THE REMATCH";
        default:
            return "";
    }
}

MatchSession::MatchSession(const MatchSetup& setup, int64_t nowUs)
    : setup_(setup), stage_(setup.host ? MatchStage::CountIn : MatchStage::WaitingForStart) {
    setup_.clockRate = std::max(1, setup_.clockRate);
    stageSinceUs_ = nowUs;
    lastHeardUs_ = nowUs;
    nextPingUs_ = nowUs;
    clockStartUs_ = nowUs;
    if (setup_.host) startRound(nowUs);
}

// ---- what comes in ----

void MatchSession::receive(const uint8_t* bytes, size_t size, int64_t nowUs) {
    if (stage_ == MatchStage::Over) return;
    const DatagramKind kind = datagramKind(bytes, size);
    if (kind == DatagramKind::Connect) {
        const auto message = decodeConnectMessage(bytes, size);
        if (!message) return;
        takeConnect(*message, nowUs);
    } else if (kind == DatagramKind::Round) {
        // Round messages are of the round this side plays or has just played: during the
        // count the last round's are over and the next one's not yet begun.
        if (!session_ || stage_ == MatchStage::CountIn || stage_ == MatchStage::WaitingForStart)
            return;
        session_->receive(bytes, size, nowUs);
    } else {
        return;
    }
    if (nowUs - lastHeardUs_ > scaled(lostAfterUs)) backAfterSilenceUs_ = nowUs;
    lastHeardUs_ = nowUs;
}

void MatchSession::takeConnect(const ConnectMessage& m, int64_t nowUs) {
    (void)nowUs;
    switch (m.kind) {
        case ConnectKind::RoundStart:
            // The host's start of the next round can come while this side still shows the
            // last one's result, or once it waits for it, whoever asked first. A late copy of
            // an older start never replaces a newer one.
            if (!setup_.host &&
                ((m.round == round_ && stage_ == MatchStage::WaitingForStart) ||
                 m.round == round_ + 1) &&
                !(pendingStart_ && pendingStart_->round > m.round)) {
                pendingStart_ = m;
            }
            break;
        case ConnectKind::Rematch:
            if (m.round == round_ + 1) otherAsked_ = true;
            break;
        case ConnectKind::Ping: {
            ConnectMessage answer = m;
            answer.kind = ConnectKind::Pong;
            send(answer, Delivery::Unreliable);
            break;
        }
        case ConnectKind::Pong: {
            // Only the answer to a ping of this session: the meeting's last pings may still
            // be answered, their stamps on another clock.
            const auto mine = std::find(pingsSent_.begin(), pingsSent_.end(), m.stamp);
            if (mine == pingsSent_.end()) break;
            *mine = 0;
            const auto sent = m.stamp;
            const auto now = static_cast<uint32_t>(nowUs - clockStartUs_);
            const int64_t sample = static_cast<uint32_t>(now - sent);
            if (sample <= scaled(lostAfterUs + lostGraceUs)) {
                rttSamples_[rttCount_ % rttSamples_.size()] = sample;
                ++rttCount_;
            }
            break;
        }
        default:
            break;
    }
}

void MatchSession::linkClosed(int64_t nowUs) {
    if (stage_ == MatchStage::Over) return;
    if (stage_ == MatchStage::Round) {
        stepRound(nowUs);
        if (stage_ == MatchStage::Round) {
            // The round ends here, as far as it was confirmed; this player's own Esc may be
            // what the other side confirmed before it said goodbye.
            endRound(RoundEnd::Outcome, nowUs);
            if (escapeRun_) return end(MatchEnding::ILeft);
        }
    }
    if (stage_ == MatchStage::Over) return;
    if (stage_ == MatchStage::Leaving) return end(MatchEnding::ILeft);
    // A goodbye that comes while this side hears nothing, or within a second of the first
    // word after a silence, may be the other side giving up on this one (this game was
    // stopped, or the link cut): that is a lost connection, not a player who left.
    const bool silent = nowUs - lastHeardUs_ > scaled(lostAfterUs) ||
                        (backAfterSilenceUs_ >= 0 && nowUs - backAfterSilenceUs_ <= scaled(lostAfterUs));
    if (silent) return end(MatchEnding::ConnectionLost);
    // Both sides close the question at about the same time: a goodbye near its end is the
    // other side's wait running out.
    if (stage_ == MatchStage::Result &&
        nowUs - stageSinceUs_ > scaled(rematchWaitUs - lostGraceUs)) {
        return end(MatchEnding::NobodyAnswered);
    }
    end(MatchEnding::OpponentLeft);
}

void MatchSession::askRematch(int64_t nowUs) {
    if (stage_ != MatchStage::Result || iAsked_) return;
    iAsked_ = true;
    askedAtUs_ = nowUs;
    ConnectMessage m;
    m.kind = ConnectKind::Rematch;
    m.round = static_cast<uint16_t>(round_ + 1);
    send(m);
}

void MatchSession::leave(int64_t nowUs) {
    // In a round Esc is an input both sides confirm; only a round held by a silent link is
    // left at once.
    if (stage_ == MatchStage::Round && !lost(nowUs)) return;
    if (stage_ == MatchStage::Over || stage_ == MatchStage::Leaving) return;
    if (stage_ == MatchStage::Round) endRound(RoundEnd::Outcome, nowUs);
    end(MatchEnding::ILeft);
}

bool MatchSession::tickDue(int64_t nowUs) const {
    if (stage_ != MatchStage::Round || lost(nowUs)) return false;
    if (setup_.tickCap > 0 && session_->nextTick() >= setup_.tickCap) return false;
    return session_->tickDue(nowUs);
}

void MatchSession::runTick(TickInput local, int64_t nowUs) {
    if (!tickDue(nowUs)) return;
    if (local.escape) escapeRun_ = true;
    session_->runTick(local, nowUs);
}

// ---- stages ----

void MatchSession::step(int64_t nowUs) {
    if (stage_ == MatchStage::Over) return;
    if (nowUs - lastHeardUs_ > scaled(lostAfterUs + lostGraceUs)) {
        if (stage_ == MatchStage::Round) endRound(RoundEnd::Outcome, nowUs);
        return end(MatchEnding::ConnectionLost);
    }
    switch (stage_) {
        case MatchStage::WaitingForStart:
            if (pendingStart_ && pendingStart_->round == round_) {
                beginCount({pendingStart_->seed, pendingStart_->parity}, nowUs);
                pendingStart_.reset();
            } else if (nowUs - stageSinceUs_ > scaled(roundStartWaitUs)) {
                return end(MatchEnding::ConnectionLost);
            }
            break;
        case MatchStage::CountIn:
            if (nowUs - stageSinceUs_ >= scaled(countFrom * countStepUs)) {
                SessionSetup s;
                s.seed = seed_.seed;
                s.parity = seed_.parity;
                s.localPlayer = localPlayer();
                s.inputDelay = setup_.inputDelay;
                const int64_t wait = setup_.host ? scaled(hostStartWaitMs(setup_.roundTripMs) * 1000)
                                                 : 0;
                session_ = std::make_unique<RollbackSession>(s, nowUs + wait);
                escapeRun_ = false;
                stage_ = MatchStage::Round;
                stageSinceUs_ = nowUs;
                roundBegan_ = true;
            }
            break;
        case MatchStage::Round:
            stepRound(nowUs);
            break;
        case MatchStage::Leaving:
            if (nowUs - stageSinceUs_ >= scaled(leaveDrainUs)) return end(MatchEnding::ILeft);
            break;
        case MatchStage::Result: {
            // The host's start of the next round says it asked as well, when it comes before
            // its ask (that one lost and sent again).
            if (pendingStart_ && pendingStart_->round == round_ + 1) otherAsked_ = true;
            // An ask shows on its own frame before the next round's wait replaces it.
            if (iAsked_ && otherAsked_ && nowUs > askedAtUs_) {
                if (setup_.lastRound > 0 && round_ >= setup_.lastRound) {
                    return end(MatchEnding::Finished);
                }
                ++round_;
                iAsked_ = otherAsked_ = false;
                if (setup_.host) {
                    startRound(nowUs);
                } else {
                    stage_ = MatchStage::WaitingForStart;
                    stageSinceUs_ = nowUs;
                    step(nowUs);
                }
                return;
            }
            if (nowUs - stageSinceUs_ > scaled(rematchWaitUs)) {
                return end(MatchEnding::NobodyAnswered);
            }
            break;
        }
        case MatchStage::Over:
            break;
    }
    // A finished round is still answered until the next begins: the other side may yet need
    // this side's last inputs to confirm its end.
    if (session_ && (stage_ == MatchStage::Round || stage_ == MatchStage::Leaving ||
                     stage_ == MatchStage::Result) &&
        session_->messageDue(nowUs)) {
        out_.push_back({session_->takeMessage(nowUs), Delivery::Unreliable});
    }
    if (stage_ != MatchStage::Over && nowUs >= nextPingUs_) {
        ConnectMessage ping;
        ping.kind = ConnectKind::Ping;
        // Never 0, which marks an answered or empty place in pingsSent_.
        ping.stamp = static_cast<uint32_t>(nowUs - clockStartUs_) | 1u;
        pingsSent_[pingCount_++ % pingsSent_.size()] = ping.stamp;
        send(ping, Delivery::Unreliable);
        nextPingUs_ = nowUs + scaled(pingEveryUs);
    }
}

void MatchSession::stepRound(int64_t nowUs) {
    RollbackSession& s = *session_;
    if (s.stats().firstDesyncTick >= 0) return endRound(RoundEnd::OutOfSync, nowUs);
    if (s.finished()) {
        if (s.outcome() != QuitByEscape) return endRound(RoundEnd::Outcome, nowUs);
        const auto& last = s.confirmedInputs().back();
        const bool mine = last[static_cast<size_t>(localPlayer() - 1)].escape;
        endRound(RoundEnd::Outcome, nowUs);
        if (mine) {
            // Answer on for a moment, so the other side has the Esc confirmed as well.
            stage_ = MatchStage::Leaving;
            stageSinceUs_ = nowUs;
            return;
        }
        // This side's last inputs and acknowledgement go once more before the goodbye, so the
        // leaver confirms the end too.
        out_.push_back({s.takeMessage(nowUs), Delivery::Unreliable});
        return end(MatchEnding::OpponentLeft);
    }
    if (setup_.tickCap > 0 && s.confirmedTick() >= setup_.tickCap - 1) {
        endRound(RoundEnd::Capped, nowUs);
    }
}

void MatchSession::startRound(int64_t nowUs) {
    const RoundSeed seed = setup_.seeds ? setup_.seeds(round_) : RoundSeed{};
    ConnectMessage start;
    start.kind = ConnectKind::RoundStart;
    start.round = static_cast<uint16_t>(round_);
    start.seed = seed.seed;
    start.parity = static_cast<uint8_t>(seed.parity & 1);
    send(start);
    // A lost start comes again only when the link resends it, a round trip or more late, and
    // the host would run that far ahead: a copy goes unreliably as well, and the guest takes
    // whichever comes first.
    send(start, Delivery::Unreliable);
    beginCount({start.seed, start.parity}, nowUs);
}

void MatchSession::beginCount(const RoundSeed& seed, int64_t nowUs) {
    seed_ = seed;
    stage_ = MatchStage::CountIn;
    stageSinceUs_ = nowUs;
}

void MatchSession::endRound(RoundEnd end, int64_t nowUs) {
    lastEnd_ = end;
    roundEnded_ = true;
    if (end == RoundEnd::Outcome && session_->finished()) {
        const Banners b = resultBanners(session_->outcome(), true);
        const int mine = localPlayer() == 1 ? b.p1 : b.p2;
        if (mine == BannerWin) ++wins_;
        if (mine == BannerLose) ++losses_;
    }
    stage_ = MatchStage::Result;
    stageSinceUs_ = nowUs;
    iAsked_ = false;
}

void MatchSession::end(MatchEnding ending) {
    stage_ = MatchStage::Over;
    ending_ = ending;
}

void MatchSession::send(ConnectMessage message, Delivery delivery) {
    message.version = thisGameVersion();
    out_.push_back({encodeConnectMessage(message), delivery});
}

// ---- what goes out and what to show ----

std::vector<MatchSession::Datagram> MatchSession::takeOutgoing() {
    std::vector<Datagram> out;
    out.swap(out_);
    return out;
}

int64_t MatchSession::nextWakeUs(int64_t nowUs) const {
    int64_t wake = nextPingUs_;
    if (session_ && (stage_ == MatchStage::Round || stage_ == MatchStage::Leaving ||
                     stage_ == MatchStage::Result))
        wake = std::min(wake, session_->nextWakeUs());
    if (stage_ == MatchStage::CountIn) wake = std::min(wake, stageSinceUs_ + scaled(countStepUs));
    return std::max(wake, nowUs);
}

bool MatchSession::lost(int64_t nowUs) const {
    return stage_ != MatchStage::Over && nowUs - lastHeardUs_ > scaled(lostAfterUs);
}

int MatchSession::lostSecondsLeft(int64_t nowUs) const {
    if (!lost(nowUs)) return 0;
    const int64_t left = scaled(lostAfterUs + lostGraceUs) - (nowUs - lastHeardUs_);
    const int64_t second = scaled(secondUs);
    return static_cast<int>(std::max<int64_t>(0, (left + second - 1) / second));
}

int MatchSession::countLeft(int64_t nowUs) const {
    if (stage_ != MatchStage::CountIn) return 0;
    const int64_t step = (nowUs - stageSinceUs_) / scaled(countStepUs);
    return static_cast<int>(std::clamp<int64_t>(countFrom - step, 1, countFrom));
}

// The middle of the last answers: a ping that came while the other side was busy drawing a
// frame waited there, and one such answer moves the middle by nothing.
int MatchSession::roundTripMs() const {
    if (rttCount_ == 0) return setup_.roundTripMs;
    const size_t n = std::min(rttCount_, rttSamples_.size());
    std::array<int64_t, 8> sorted = rttSamples_;
    std::sort(sorted.begin(), sorted.begin() + static_cast<long>(n));
    const int64_t middle = sorted[(n - 1) / 2];
    return static_cast<int>((middle / setup_.clockRate + 500) / 1000);
}

bool MatchSession::takeRoundEnded() {
    const bool ended = roundEnded_;
    roundEnded_ = false;
    return ended;
}

bool MatchSession::takeRoundBegan() {
    const bool began = roundBegan_;
    roundBegan_ = false;
    return began;
}

}  // namespace quindle::online
