// The online rounds of a meeting. Each frame: the link is serviced, connection messages (a
// round's start, a rematch wish) are told from round messages, the round runs the ticks that
// fell due on this player's input, and its message goes out unreliably. Every wait here has
// an end: a silent link, an opponent that never answers, a round that never finishes.
#include "online/online_round.h"

#include <algorithm>
#include <optional>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "frontend/text.h"
#include "game/pass_input.h"
#include "game/screen.h"
#include "online/address_entry.h"
#include "online/replay_folder.h"
#include "online/rollback_session.h"
#include "player/cues.h"
#include "player/input.h"

namespace quindle {

namespace {

using online::RollbackSession;
using online::SessionSetup;

constexpr int white = 255;
constexpr int centred = -1;
// After this long without a message the round is held and "CONNECTION LOST" counts down...
constexpr int64_t lostAfterMs = 1000;
// ...for this long, and the round is abandoned when the other side is not back by then.
constexpr int64_t lostForMs = 5000;
// The player who left keeps answering this long, so the other side confirms the Esc too.
constexpr int64_t leaveDrainMs = 1000;
// A guest waits this long for the host's start of a round.
constexpr int64_t roundStartWaitMs = 10000;
// The rematch question and the wait for the opponent's answer end after this long.
constexpr int64_t rematchWaitMs = 120000;
// "YOUR OPPONENT LEFT" and a lost connection show until a key or this long.
constexpr int64_t noticeShownMs = 10000;
constexpr int64_t countStepMs = 700;
constexpr int countFrom = 3;
// The round trip shown stays this long before the next measure replaces it.
constexpr int64_t tripShownForMs = 1000;
// The longest a round waits when nothing new is to be shown: a tick.
constexpr int idleMs = 50;

// What a round's frame shows, to know when it changed.
struct ShownFrame {
    int64_t ticksRun, ticksRunAgain;
    int roundTrip;
    int64_t secondsLeft;
    bool lost;
    bool operator==(const ShownFrame&) const = default;
};

constexpr int youX = 96;
constexpr int youY[2] = {72, 288};
constexpr int roundTripX = 4, roundTripY = 4;
constexpr int noticeY = 334;  // where the connection screens put their first line
constexpr int tallyY = 200;
// The dark band under a line over the holds: the font's height and a margin, three quarters
// black.
constexpr int lineHeight = 10, bandMargin = 3;
constexpr float bandOpacity = 0.75f;
constexpr int questionY = 440;

enum class RoundEnd {
    Outcome,       // the round ended by an outcome both sides confirmed (not Esc)
    ILeft,         // this player pressed Esc
    OpponentLeft,  // the other pressed Esc, or their game said goodbye
    OutOfSync,     // the checksums of a confirmed tick differ
    Abandoned,     // the other side was silent too long
};

class OnlineRounds {
public:
    OnlineRounds(Game& game, OnlineMatch& match) : game_(game), p_(game.platform), m_(match) {}

    void run();

private:
    bool isHost() const { return m_.role == OnlineRole::Host; }
    int localPlayer() const { return isHost() ? 1 : 2; }
    bool linkOpen() const { return m_.link->state() == LinkState::Connected; }

    // Services the link and hands each message to the round or takes it as a connection
    // message.
    void pump(RollbackSession* session, int64_t nowMs);
    void sendConnect(ConnectKind kind, uint32_t seed = 0, uint8_t parity = 0,
                     Delivery delivery = Delivery::Reliable);

    std::optional<ConnectMessage> startOfRound();
    bool countIn();
    RoundEnd playRound(const ConnectMessage& start);
    bool rematch(RoundEnd end, int outcome);
    void notice(const std::string& line);
    void drawRound(const online::NetSnapshot& shown, int roundTripMs);
    int shownRoundTrip(int roundTripMs) const;
    void drawTextOnBand(const std::string& line, int y);

    Game& game_;
    Platform& p_;
    OnlineMatch& m_;
    uint16_t round_ = 1;
    int wins_ = 0, losses_ = 0;
    std::optional<ConnectMessage> pendingStart_;
    bool otherAsked_ = false;  // the other side asked for round_ + 1
    int64_t lastHeardMs_ = 0;
    std::optional<online::NetSnapshot> lastShown_;
    int32_t lastOutcome_ = RoundRunning;
};

void OnlineRounds::pump(RollbackSession* session, int64_t nowMs) {
    m_.link->service(0);
    // Bounded by what arrived before this frame: the link queues what its service took in.
    for (int i = 0; i < 256; ++i) {
        const auto bytes = m_.link->receive();
        if (!bytes) break;
        lastHeardMs_ = nowMs;
        if (const auto message = decodeConnectMessage(*bytes)) {
            // The host's start of the next round can come while this side still shows the
            // last one's result, or once it waits for the start, whoever asked first.
            // A copy of an older start, late, never replaces a newer one.
            if (message->kind == ConnectKind::RoundStart && !isHost() &&
                (message->round == round_ || message->round == round_ + 1) &&
                !(pendingStart_ && pendingStart_->round > message->round)) {
                pendingStart_ = message;
            } else if (message->kind == ConnectKind::Rematch && message->round == round_ + 1) {
                otherAsked_ = true;
            }
            continue;
        }
        if (session) session->receive(bytes->data(), bytes->size(), nowMs * 1000);
    }
}

void OnlineRounds::sendConnect(ConnectKind kind, uint32_t seed, uint8_t parity, Delivery delivery) {
    ConnectMessage message;
    message.kind = kind;
    message.version = thisGameVersion();
    message.round = kind == ConnectKind::Rematch ? static_cast<uint16_t>(round_ + 1) : round_;
    message.seed = seed;
    message.parity = parity;
    m_.link->send(encodeConnectMessage(message), delivery);
}

// The host picks the seed and parity and sends them; the guest waits for them.
std::optional<ConnectMessage> OnlineRounds::startOfRound() {
    if (isHost()) {
        ConnectMessage start;
        start.kind = ConnectKind::RoundStart;
        start.round = round_;
        start.seed = static_cast<uint32_t>(p_.randomInt(1, 0x7fffffff));
        start.parity = static_cast<uint8_t>(p_.randomInt(0, 1));
        sendConnect(ConnectKind::RoundStart, start.seed, start.parity);
        // A lost start comes again only when the link resends it, a round trip or more late,
        // and the host would run that far ahead: a copy goes unreliable as well, apart from
        // the reliable one, and the guest takes whichever comes first.
        sendConnect(ConnectKind::RoundStart, start.seed, start.parity, Delivery::Unreliable);
        return start;
    }
    const int64_t until = p_.millisecs() + roundStartWaitMs;
    p_.flushInput();
    while (p_.millisecs() < until && linkOpen()) {
        pump(nullptr, p_.millisecs());
        if (pendingStart_ && pendingStart_->round == round_) {
            auto start = pendingStart_;
            pendingStart_.reset();
            return start;
        }
        if (p_.keyHit(vk::Escape) == 1) return std::nullopt;
        drawTitleBackdrop(game_, 1.0f);
        p_.setDrawColour(white, white, white);
        drawText(game_, "WAITING FOR YOUR OPPONENT", centred, noticeY);
        p_.presentFrame(Present::Paced);
    }
    return std::nullopt;
}

// 3 2 1 over the last picture; false when Esc was pressed or the link went.
bool OnlineRounds::countIn() {
    p_.flushInput();
    const int64_t start = p_.millisecs();
    for (;;) {
        const int64_t now = p_.millisecs();
        const int64_t step = (now - start) / countStepMs;
        if (step >= countFrom) return true;
        pump(nullptr, now);
        if (!linkOpen()) return false;
        if (p_.keyHit(vk::Escape) == 1) return false;
        drawPlayScreen(game_, lastShown_->round);
        p_.setDrawColour(white, white, white);
        drawText(game_, std::to_string(countFrom - step), centred, noticeY);
        p_.presentFrame(Present::Paced);
    }
}

// A line over the holds, on a dark band across the screen so that the bags beneath it do not
// swallow its letters.
void OnlineRounds::drawTextOnBand(const std::string& line, int y) {
    p_.setBlendMode(BlendMode::Alpha);
    p_.setDrawAlpha(bandOpacity);
    p_.setDrawColour(0, 0, 0);
    p_.drawRect(0, y - bandMargin, screenWidth, lineHeight + 2 * bandMargin);
    p_.setBlendMode(BlendMode::Masked);
    p_.setDrawAlpha(1.0f);
    p_.setDrawColour(white, white, white);
    drawText(game_, line, centred, y);
}

int OnlineRounds::shownRoundTrip(int roundTripMs) const {
    return roundTripMs >= 0 ? roundTripMs : m_.roundTripMs;
}

void OnlineRounds::drawRound(const online::NetSnapshot& shown, int roundTripMs) {
    drawPlayScreen(game_, shown.round);
    p_.setBlendMode(BlendMode::Masked);
    p_.setDrawColour(white, white, white);
    drawText(game_, "YOU", youX, youY[localPlayer() - 1]);
    drawText(game_, std::to_string(shownRoundTrip(roundTripMs)) + " MS", roundTripX, roundTripY);
}

RoundEnd OnlineRounds::playRound(const ConnectMessage& start) {
    SessionSetup setup;
    setup.seed = start.seed;
    setup.parity = start.parity;
    setup.localPlayer = localPlayer();
    setup.inputDelay = m_.inputDelay;
    const int64_t begin = p_.millisecs();
    const int64_t firstTick = begin + (isHost() ? hostStartWaitMs(m_.roundTripMs) : 0);
    RollbackSession session(setup, firstTick * 1000);
    lastHeardMs_ = begin;
    for (auto& channel : game_.cueChannels) channel = p_.allocChannel();
    if (game_.save.musicOn == 1) game_.musicChannel = p_.playSound(game_.assets.bgm);

    bool pendingThrow = false;
    bool pendingEscape = false;
    std::optional<ShownFrame> shownFrame;
    int tripShown = 0;
    int64_t tripShownAt = begin - tripShownForMs;
    RoundEnd end = RoundEnd::Outcome;
    p_.flushInput();
    for (;;) {
        const int64_t now = p_.millisecs();
        const int64_t nowUs = now * 1000;
        pump(&session, now);
        if (session.stats().firstDesyncTick >= 0) {
            end = RoundEnd::OutOfSync;
            break;
        }
        if (session.finished()) {
            const auto& last = session.confirmedInputs().back();
            if (session.outcome() != QuitByEscape) {
                end = RoundEnd::Outcome;
            } else {
                end = last[static_cast<size_t>(localPlayer() - 1)].escape ? RoundEnd::ILeft
                                                                          : RoundEnd::OpponentLeft;
            }
            break;
        }
        if (!linkOpen()) {
            end = RoundEnd::OpponentLeft;
            break;
        }

        const int64_t silentMs = now - lastHeardMs_;
        const bool lost = silentMs > lostAfterMs;
        if (lost && silentMs > lostAfterMs + lostForMs) {
            end = RoundEnd::Abandoned;
            break;
        }
        TickInput local;
        // The keys are read when a tick is to take them, as a local round reads them once a
        // tick; presses in between wait for it.
        if (lost || session.tickDue(nowUs)) {
            PassInput in(p_);
            local.action = readPlayerInput(game_, in, 1);
            if (local.action == InputAction::Throw) pendingThrow = true;
            if (in.takeKeyHits(vk::Escape) != 0) pendingEscape = true;
            // H asks for nothing here: an online round has no pause.
            (void)in.takeKeyHits(vk::H);
        }
        if (!lost) {
            while (session.tickDue(nowUs)) {
                if (pendingThrow) local.action = InputAction::Throw;
                local.escape = pendingEscape;
                session.runTick(local, nowUs);
                if (pendingThrow) local.action = InputAction::None;
                pendingThrow = false;
                pendingEscape = false;
            }
        }
        if (session.messageDue(nowUs)) {
            m_.link->send(session.takeMessage(nowUs), Delivery::Unreliable);
        }
        for (const CueEvent& cue : session.takeCues()) playCue(game_, cue, true);

        lastShown_ = lost ? session.confirmedState() : session.current();
        const int64_t left = lost ? (lostAfterMs + lostForMs - silentMs + 999) / 1000 : 0;
        // A frame only when what it shows changed (a tick run, or run again after a
        // correction, the round trip, the countdown), as a local round draws once a tick.
        // The round trip shown changes once a second at most: a number that flickers with
        // every message cannot be read.
        if (now - tripShownAt >= tripShownForMs) {
            tripShown = shownRoundTrip(session.roundTripMs());
            tripShownAt = now;
        }
        const ShownFrame frame{session.stats().ticksRun, session.stats().ticksRunAgain, tripShown,
                               left, lost};
        if (shownFrame && *shownFrame == frame) {
            // Until the next tick or message falls due, or traffic comes: asleep in the
            // network's own wait where it has one, so the link is answered at once.
            const auto waitMs = static_cast<int>(
                std::clamp<int64_t>((session.nextWakeUs() - nowUs + 999) / 1000, 1, idleMs));
            if (m_.link->serviceWaits()) {
                m_.link->service(waitMs);
            } else {
                p_.delay(waitMs);
            }
            continue;
        }
        shownFrame = frame;
        drawRound(*lastShown_, tripShown);
        if (lost) {
            p_.setDrawColour(white, white, white);
            drawText(game_, "CONNECTION LOST", centred, noticeY);
            drawText(game_, std::to_string(left), centred, noticeY + 20);
        }
        p_.presentFrame(Present::Paced);
    }
    if (end == RoundEnd::ILeft) {
        // Answer on for a moment, so the other side has the Esc confirmed as well.
        const int64_t until = p_.millisecs() + leaveDrainMs;
        while (p_.millisecs() < until && linkOpen()) {
            const int64_t now = p_.millisecs();
            pump(&session, now);
            if (session.messageDue(now * 1000)) {
                m_.link->send(session.takeMessage(now * 1000), Delivery::Unreliable);
            }
            p_.presentFrame(Present::Paced);
        }
    }
    if (!session.confirmedInputs().empty()) lastShown_ = session.confirmedState();
    // Both sides keep the round as they both confirmed it.
    online::keepReplay(p_, game_.launch.replayFolder,
                       online::Replay::of(start.seed, start.parity, session.confirmedInputs()),
                       round_);
    p_.playSound(game_.assets.end);
    if (game_.save.musicOn == 1) p_.stopChannel(game_.musicChannel);
    lastOutcome_ = session.outcome();
    return end;
}

// A line over the title backdrop until a key, the link closing does not matter any more.
void OnlineRounds::notice(const std::string& line) {
    const int64_t until = p_.millisecs() + noticeShownMs;
    p_.flushInput();
    while (p_.millisecs() < until) {
        m_.link->service(0);
        stepBackgroundDrift(game_);
        drawTitleBackdrop(game_, 1.0f);
        p_.setDrawColour(white, white, white);
        drawText(game_, line, centred, noticeY);
        p_.presentFrame(Present::Paced);
        if (p_.keyHit(vk::Escape) == 1 || p_.keyHit(vk::Space) == 1 || p_.keyHit(vk::Enter) == 1 ||
            p_.joyHit(0, 0) == 1) {
            break;
        }
    }
}

// The round's result, the tally and the question. True when both asked for a rematch.
bool OnlineRounds::rematch(RoundEnd end, int outcome) {
    Banners banners{NoBanner, NoBanner};
    if (end == RoundEnd::Outcome) {
        banners = resultBanners(outcome, true);
        const int mine = localPlayer() == 1 ? banners.p1 : banners.p2;
        if (mine == BannerWin) ++wins_;
        if (mine == BannerLose) ++losses_;
    }
    bool asked = false;
    const int64_t until = p_.millisecs() + rematchWaitMs;
    p_.flushInput();
    while (p_.millisecs() < until) {
        pump(nullptr, p_.millisecs());
        if (!linkOpen()) {
            notice("YOUR OPPONENT LEFT");
            return false;
        }
        // The host starts the next round only once both asked: its start says so as well,
        // when it comes before the host's own ask (that one lost and sent again).
        const bool nextStarted = pendingStart_ && pendingStart_->round == round_ + 1;
        if (asked && (otherAsked_ || nextStarted)) return true;
        if (p_.keyHit(vk::Escape) == 1) {
            p_.playSound(game_.assets.back);
            return false;
        }
        if (!asked && (p_.keyHit(vk::Space) == 1 || p_.joyHit(0, 0) == 1)) {
            asked = true;
            sendConnect(ConnectKind::Rematch);
        }
        drawResultScreen(game_, lastShown_->round, banners.p1, banners.p2, "", 0);
        p_.setBlendMode(BlendMode::Masked);
        p_.setDrawColour(white, white, white);
        if (end == RoundEnd::OutOfSync) {
            drawText(game_, "OUT OF SYNC. ROUND NOT COUNTED", centred, noticeY);
        }
        drawTextOnBand(onlineTallyText(wins_, losses_), tallyY);
        drawTextOnBand(asked ? "WAITING FOR YOUR OPPONENT" : "SPACE FOR A REMATCH. ESC TO LEAVE",
                       questionY);
        p_.presentFrame(Present::Paced);
    }
    return false;
}

void OnlineRounds::run() {
    for (;;) {
        const auto start = startOfRound();
        if (!start) break;
        lastShown_ = online::startNetRound(start->seed, start->parity);
        if (!countIn()) break;
        const RoundEnd end = playRound(*start);
        if (end == RoundEnd::ILeft) break;
        if (end == RoundEnd::OpponentLeft) {
            notice("YOUR OPPONENT LEFT");
            break;
        }
        if (end == RoundEnd::Abandoned) break;
        if (!rematch(end, lastOutcome_)) break;
        ++round_;
        otherAsked_ = false;
    }
    m_.link->close();
}

}  // namespace

std::string onlineTallyText(int wins, int losses) {
    return "YOU " + std::to_string(wins) + " THEM " + std::to_string(losses);
}

void playOnlineRounds(Game& game, OnlineMatch& match) {
    OnlineRounds rounds(game, match);
    rounds.run();
}

}  // namespace quindle
