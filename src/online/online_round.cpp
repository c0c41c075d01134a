// The online rounds of a meeting, as the player sees them. The match session decides
// everything the two games say to each other; this side reads the keys, runs the link, plays
// the sounds and draws what the session says to show. Every wait has an end there: a silent
// link, an opponent that never answers, a round that never finishes.
#include "online/online_round.h"

#include <algorithm>
#include <array>
#include <optional>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "frontend/text.h"
#include "game/pass_input.h"
#include "game/screen.h"
#include "online/match_protocol.h"
#include "online/match_session.h"
#include "online/replay_folder.h"
#include "player/cues.h"
#include "player/input.h"

namespace quindle::online {

namespace {

using online::MatchEnding;
using online::MatchSession;
using online::MatchStage;
using online::NetSnapshot;
using online::RoundEnd;

constexpr int white = 255;
constexpr int centred = -1;
// "YOUR OPPONENT LEFT" and the other endings show until a key or this long.
constexpr int64_t noticeShownMs = 10000;
// The round trip shown stays this long before the next measure replaces it.
constexpr int64_t tripShownForMs = 1000;
// The longest a round waits when nothing new is to be shown: a tick.
constexpr int idleMs = static_cast<int>(online::tickPeriodUs / 1000);

constexpr int youX = 96;
constexpr int youY[2] = {72, 288};
constexpr int roundTripX = 4, roundTripY = 4;
constexpr int noticeY = 334;  // where the connection screens put their first line
constexpr int tallyY = 200;
// Over each hold, where a local battle shows its result banners: whose result it is.
constexpr int resultY[2] = {90, 306};
constexpr int wishY = 420;
constexpr int questionY = 440;
constexpr int goBackY = 454;  // as on the connection screens
// The dark band under a line over the holds: the font's height and a margin, three quarters
// black.
constexpr int lineHeight = 10, bandMargin = 3;
constexpr float bandOpacity = 0.75f;

// The 3 2 1 before a round, large: each digit five blocks wide and seven high.
constexpr int countBlock = 8;
constexpr int countTop = 212;
// The count's picture comes in from black by this much a tick, as a local round's does.
constexpr float countFadeStepPerTick = 0.03f;
constexpr std::array<std::array<const char*, 7>, 3> countDigits{{
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
}};

// What a round's frame shows, to know when it changed.
struct ShownFrame {
    int64_t ticksRun, ticksRunAgain;
    int roundTrip;
    int lostLeft;
    bool operator==(const ShownFrame&) const = default;
};

// The holds while the link is lost: this player's as it predicted it, the other's as last
// confirmed, so neither jumps back nor plays again when the link returns.
NetSnapshot heldView(const NetSnapshot& current, const NetSnapshot& confirmed, int localPlayer) {
    NetSnapshot shown = current;
    const size_t other = localPlayer == 1 ? 1 : 0;
    shown.round.grids[other] = confirmed.round.grids[other];
    shown.round.masks[other] = confirmed.round.masks[other];
    shown.round.players[other] = confirmed.round.players[other];
    return shown;
}

std::string resultText(int banner, bool mine) {
    const std::string who = mine ? "YOU " : "THEY ";
    if (banner == BannerWin) return who + "WIN";
    if (banner == BannerLose) return who + "LOSE";
    if (banner == BannerDraw) return "DRAW";
    return "";
}

class OnlineRounds {
public:
    OnlineRounds(Game& game, OnlineMatch& match) : game_(game), p_(game.platform), m_(match) {}

    void run();

private:
    int64_t nowUs() const { return p_.millisecs() * 1000; }
    void pump(MatchSession& match, int64_t nowUs);
    void flush(MatchSession& match);
    void readRoundKeys(MatchSession& match, int64_t nowUs);
    void roundBegan(const MatchSession& match);
    void roundEnded(const MatchSession& match);

    // Frame steps: each draws what the stage shows and presents it.
    void showWaitingFrame(const MatchSession& match, int64_t nowUs);
    void showCountFrame(const MatchSession& match, int64_t nowUs);
    bool showRoundFrame(const MatchSession& match, int64_t nowUs);
    void showResultFrame(const MatchSession& match, int64_t nowUs);
    void showNotice(const std::string& line);

    // Drawing: the round's picture with the YOU marker, lines on the band, the large count.
    void drawRoundPicture(const NetSnapshot& shown, int localPlayer, float fadeAtMost = 0.0f);
    void drawTextOnBand(const std::string& line, int y);
    void drawLost(const MatchSession& match, int64_t nowUs);
    void drawCount(int left);

    Game& game_;
    Platform& p_;
    OnlineMatch& m_;
    std::optional<NetSnapshot> shown_;
    bool pendingThrow_ = false, pendingEscape_ = false;
    std::optional<ShownFrame> shownFrame_;
    int tripShown_ = 0;
    int64_t tripShownAt_ = 0;
    int countedRound_ = 0;  // the round whose start picture shown_ holds
    int64_t countSinceUs_ = 0;
};

void OnlineRounds::pump(MatchSession& match, int64_t nowUs) {
    m_.link->service(0);
    // Bounded by what arrived before this frame: the link queues what its service took in.
    for (int i = 0; i < 256; ++i) {
        const auto bytes = m_.link->receive();
        if (!bytes) break;
        match.receive(bytes->data(), bytes->size(), nowUs);
    }
    if (m_.link->state() != LinkState::Connected) match.linkClosed(nowUs);
    // An answer to a ping goes at once: the round trip the other side shows is ours as well.
    flush(match);
}

void OnlineRounds::flush(MatchSession& match) {
    for (const auto& datagram : match.takeOutgoing()) m_.link->send(datagram.bytes, datagram.delivery);
}

// The keys are read when a tick is to take them, as a local round reads them once a tick;
// presses in between wait for it.
void OnlineRounds::readRoundKeys(MatchSession& match, int64_t nowUs) {
    const bool lost = match.lost(nowUs);
    if (!lost && !match.tickDue(nowUs)) return;
    PassInput in(p_);
    TickInput local;
    local.action = readPlayerInput(game_, in, 1);
    if (local.action == InputAction::Throw) pendingThrow_ = true;
    if (in.takeKeyHits(vk::Escape) != 0) pendingEscape_ = true;
    // H asks for nothing here: an online round has no pause.
    (void)in.takeKeyHits(vk::H);
    if (lost && pendingEscape_) {
        // No tick can carry the Esc while the link is lost: the round is left at once.
        match.leave(nowUs);
        return;
    }
    while (match.tickDue(nowUs)) {
        if (pendingThrow_) local.action = InputAction::Throw;
        local.escape = pendingEscape_;
        match.runTick(local, nowUs);
        if (pendingThrow_) local.action = InputAction::None;
        pendingThrow_ = pendingEscape_ = false;
    }
}

void OnlineRounds::roundBegan(const MatchSession& /*match*/) {
    for (auto& channel : game_.cueChannels) channel = p_.allocChannel();
    if (game_.save.musicOn == 1) game_.musicChannel = p_.playSound(game_.assets.bgm);
    pendingThrow_ = pendingEscape_ = false;
    shownFrame_.reset();
    tripShownAt_ = p_.millisecs() - tripShownForMs;
    p_.flushInput();
}

void OnlineRounds::roundEnded(const MatchSession& match) {
    const online::RollbackSession& session = *match.round();
    if (!session.confirmedInputs().empty()) shown_ = session.confirmedState();
    // Both sides keep the round as they both confirmed it.
    const auto seed = match.roundSeed();
    online::keepReplay(p_, game_.launch.replayFolder,
                       online::Replay::of(seed.seed, seed.parity, session.confirmedInputs()),
                       static_cast<uint16_t>(match.roundNumber()), match.localPlayer());
    p_.playSound(game_.assets.end);
    if (game_.save.musicOn == 1) p_.stopChannel(game_.musicChannel);
    p_.flushInput();
}

// ---- drawing ----

// The round's holds as a local battle draws them, and YOU beside this player's. The count
// before the round has already brought its picture in from black, so the round's own fade-in
// is drawn no darker than `fadeAtMost`.
void OnlineRounds::drawRoundPicture(const NetSnapshot& shown, int localPlayer, float fadeAtMost) {
    RoundState drawn = shown.round;
    if (drawn.fadeState == FadeIn) drawn.fadeLevel = std::min(drawn.fadeLevel, fadeAtMost);
    drawPlayScreen(game_, drawn);
    p_.setBlendMode(BlendMode::Masked);
    p_.setDrawColour(white, white, white);
    drawText(game_, "YOU", youX, youY[localPlayer - 1]);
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

void OnlineRounds::drawLost(const MatchSession& match, int64_t nowUs) {
    if (!match.lost(nowUs)) return;
    drawTextOnBand("CONNECTION LOST", noticeY);
    drawTextOnBand(std::to_string(match.lostSecondsLeft(nowUs)), noticeY + 20);
}

void OnlineRounds::drawCount(int left) {
    const auto& digit = countDigits[static_cast<size_t>(left - 1)];
    const int width = 5 * countBlock, height = 7 * countBlock;
    const int x = (screenWidth - width) / 2;
    p_.setBlendMode(BlendMode::Alpha);
    p_.setDrawAlpha(bandOpacity);
    p_.setDrawColour(0, 0, 0);
    p_.drawRect(0, countTop - 2 * countBlock, screenWidth, height + 4 * countBlock);
    p_.setDrawAlpha(1.0f);
    p_.setDrawColour(white, white, white);
    for (size_t row = 0; row < digit.size(); ++row) {
        for (int col = 0; col < 5; ++col) {
            if (digit[row][col] != '#') continue;
            p_.drawRect(x + col * countBlock, countTop + static_cast<int>(row) * countBlock,
                        countBlock, countBlock);
        }
    }
    p_.setBlendMode(BlendMode::Masked);
}

// ---- frames ----

void OnlineRounds::showWaitingFrame(const MatchSession& match, int64_t nowUs) {
    stepBackgroundDrift(game_);
    drawTitleBackdrop(game_, 1.0f);
    p_.setDrawColour(white, white, white);
    if (match.lost(nowUs)) {
        drawLost(match, nowUs);
    } else {
        drawText(game_, "WAITING FOR YOUR OPPONENT", centred, noticeY);
    }
    drawText(game_, "ESC TO GO BACK", centred, goBackY);
    p_.presentFrame(Present::Paced);
}

// 3 2 1, large over the round's picture as a local round begins.
void OnlineRounds::showCountFrame(const MatchSession& match, int64_t nowUs) {
    if (countedRound_ != match.roundNumber()) {
        shown_ = online::startNetRound(match.roundSeed().seed, match.roundSeed().parity);
        countedRound_ = match.roundNumber();
        countSinceUs_ = nowUs;
    }
    // In from black as a local round begins, at its pace.
    const float fade = 1.0f - countFadeStepPerTick * static_cast<float>(nowUs - countSinceUs_) /
                                  static_cast<float>(online::tickPeriodUs);
    drawRoundPicture(*shown_, match.localPlayer(), std::max(0.0f, fade));
    drawCount(match.countLeft(nowUs));
    drawLost(match, nowUs);
    p_.presentFrame(Present::Paced);
}

// False when nothing shown changed: the caller waits for the link instead.
bool OnlineRounds::showRoundFrame(const MatchSession& match, int64_t nowUs) {
    const online::RollbackSession& session = *match.round();
    const bool lost = match.lost(nowUs);
    const int64_t now = nowUs / 1000;
    // The round trip shown changes once a second at most: a number that flickers with every
    // message cannot be read.
    if (now - tripShownAt_ >= tripShownForMs) {
        tripShown_ = match.roundTripMs();
        tripShownAt_ = now;
    }
    // A frame only when what it shows changed (a tick run, or run again after a correction,
    // the round trip, the countdown), as a local round draws once a tick.
    const ShownFrame frame{session.stats().ticksRun, session.stats().ticksRunAgain, tripShown_,
                           lost ? match.lostSecondsLeft(nowUs) : 0};
    if (shownFrame_ && *shownFrame_ == frame) return false;
    shownFrame_ = frame;
    shown_ = lost ? heldView(session.current(), session.confirmedState(), match.localPlayer())
                  : session.current();
    drawRoundPicture(*shown_, match.localPlayer());
    drawText(game_, std::to_string(tripShown_) + " MS", roundTripX, roundTripY);
    drawLost(match, nowUs);
    p_.presentFrame(Present::Paced);
    return true;
}

// The round's result, whose it is, the tally and the question.
void OnlineRounds::showResultFrame(const MatchSession& match, int64_t nowUs) {
    const int me = match.localPlayer();
    drawRoundPicture(*shown_, me);
    if (match.lastRoundEnd() == RoundEnd::Outcome && match.round()->finished()) {
        const Banners b = resultBanners(match.round()->outcome(), true);
        const int banners[2] = {b.p1, b.p2};
        for (int player = 1; player <= 2; ++player) {
            const std::string line = resultText(banners[player - 1], player == me);
            if (!line.empty()) drawTextOnBand(line, resultY[player - 1]);
        }
    }
    if (match.lastRoundEnd() == RoundEnd::OutOfSync) {
        drawTextOnBand("OUT OF SYNC. ROUND NOT COUNTED", noticeY);
    }
    drawTextOnBand(onlineTallyText(match.wins(), match.losses()), tallyY);
    if (match.otherAsked() && !match.iAsked()) {
        drawTextOnBand("YOUR OPPONENT WANTS A REMATCH", wishY);
    }
    drawTextOnBand(match.iAsked() ? "WAITING FOR YOUR OPPONENT" : "SPACE FOR A REMATCH. ESC TO LEAVE",
                   questionY);
    drawLost(match, nowUs);
    p_.presentFrame(Present::Paced);
}

// A line over the title backdrop until a key; the link is closed by then.
void OnlineRounds::showNotice(const std::string& line) {
    const int64_t until = p_.millisecs() + noticeShownMs;
    p_.flushInput();
    while (p_.millisecs() < until) {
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

void OnlineRounds::run() {
    online::MatchSetup setup;
    setup.host = m_.role == OnlineRole::Host;
    setup.inputDelay = m_.inputDelay;
    setup.roundTripMs = m_.roundTripMs;
    setup.seeds = [this](int) {
        return online::RoundSeed{static_cast<uint32_t>(p_.randomInt(1, 0x7fffffff)),
                                 p_.randomInt(0, 1)};
    };
    MatchSession match(setup, nowUs());
    p_.flushInput();
    for (;;) {
        const int64_t now = nowUs();
        pump(match, now);
        const MatchStage stage = match.stage();
        if (stage == MatchStage::Round) {
            readRoundKeys(match, now);
        } else if (stage == MatchStage::Result) {
            if (p_.keyHit(vk::Escape) == 1) {
                p_.playSound(game_.assets.back);
                match.leave(now);
            } else if (p_.keyHit(vk::Space) == 1 || p_.joyHit(0, 0) == 1) {
                match.askRematch(now);
            }
        } else if (stage == MatchStage::WaitingForStart || stage == MatchStage::CountIn) {
            if (p_.keyHit(vk::Escape) == 1) match.leave(now);
        }
        match.step(now);
        if (match.takeRoundBegan()) {
            roundBegan(match);
            // A round that begins in this step runs its first tick at once, when it is due.
            readRoundKeys(match, now);
            match.step(now);
        }
        flush(match);
        if (match.takeRoundEnded()) roundEnded(match);
        if (match.round()) {
            for (const CueEvent& cue : match.round()->takeCues()) playCue(game_, cue, true);
        }
        switch (match.stage()) {
            case MatchStage::Over:
                break;
            case MatchStage::WaitingForStart:
                showWaitingFrame(match, now);
                continue;
            case MatchStage::CountIn:
                showCountFrame(match, now);
                continue;
            case MatchStage::Round:
                if (!showRoundFrame(match, now)) {
                    // Until the next tick or message falls due, or traffic comes: asleep in
                    // the network's own wait where it has one, so the link is answered at once.
                    const auto waitMs = static_cast<int>(std::clamp<int64_t>(
                        (match.nextWakeUs(now) - now + 999) / 1000, 1, idleMs));
                    if (m_.link->serviceWaits()) {
                        m_.link->service(waitMs);
                    } else {
                        p_.delay(waitMs);
                    }
                }
                continue;
            case MatchStage::Leaving:
                p_.presentFrame(Present::Paced);
                continue;
            case MatchStage::Result:
                showResultFrame(match, now);
                continue;
        }
        break;
    }
    // What the last step queued goes out before the goodbye.
    m_.link->service(0);
    m_.link->close();
    const std::string said = online::endingText(match.ending());
    if (!said.empty()) showNotice(said);
}

}  // namespace

std::string onlineTallyText(int wins, int losses) {
    return "YOU " + std::to_string(wins) + " THEM " + std::to_string(losses);
}

void playOnlineRounds(Game& game, OnlineMatch& match) {
    OnlineRounds rounds(game, match);
    rounds.run();
}

}  // namespace quindle::online
