// The end of a round: the result banners, a new high score named and saved, the fade to black.
#include "frontend/round_end.h"

#include <cstdint>
#include <string>

#include "frontend/pad_name_entry.h"
#include "frontend/play_screen.h"
#include "game/screen.h"
#include "save/save_data.h"

namespace quindle {

namespace {

constexpr int resultShowMs = 4000;
constexpr int nameShowMs = 1000;

// Rows of the name on the entry screen, by who entered it.
constexpr int nameRowSingle = 95;
constexpr int nameRowBattleP1 = 45;
constexpr int nameRowBattleP2 = 153;

}  // namespace

Banners resultBanners(int outcome, bool battle) {
    if (!battle) {
        switch (outcome) {
            case GridCleared:
                return {BannerWin, NoBanner};
            case QuitByEscape:
            case Player1GridFull:
            case Player1OutOfEnergy:
                return {BannerGameOver, NoBanner};
            default:
                return {NoBanner, NoBanner};
        }
    }
    switch (outcome) {
        case QuitByEscape:
            return {BannerGameOver, BannerGameOver};
        case Player1PlaneArrived:
        case Player2GridFull:
        case Player2OutOfEnergy:
            return {BannerWin, BannerLose};
        case Player2PlaneArrived:
        case Player1GridFull:
        case Player1OutOfEnergy:
            return {BannerLose, BannerWin};
        case BothPlanesArrived:
        case BothGridsFull:
            return {BannerDraw, BannerDraw};
        default:
            return {NoBanner, NoBanner};
    }
}

namespace {

// The one key the name entry takes this frame, or 0. Keys are asked in this order and the
// asking stops at the first with exactly one press; a key with several presses is dropped.
int takeNameKey(Platform& p) {
    if (p.keyHit(vk::Backspace) == 1) return vk::Backspace;
    if (p.keyHit(vk::Space) == 1) return vk::Space;
    for (int k = vk::A; k <= vk::Z; ++k) {
        if (p.keyHit(k) == 1) return k;
    }
    if (p.keyHit(vk::FullStop) == 1) return vk::FullStop;
    return 0;
}

// The result screen as a frame of the round: its frame step around the drawing.
void showResultFrame(Game& game, int bannerP1, int bannerP2, const std::string& name, int nameRow,
                     NameCursor cursor = {}) {
    beginFrame(game, FrameKind::Result);
    drawResultScreen(game, game.round, bannerP1, bannerP2, name, nameRow, cursor);
    endFrame(game);
}

void applyNameKey(std::string& name, int k) {
    if (k == vk::Backspace) {
        if (!name.empty()) name.pop_back();
    } else if (k == vk::Space) {
        name += ' ';
    } else if (k == vk::FullStop) {
        name += '.';
    } else if (k >= vk::A && k <= vk::Z) {
        name += static_cast<char>(k);
    }
}

}  // namespace

void runRoundEnd(Game& game) {
    Platform& p = game.platform;
    const Banners banners = resultBanners(game.round.outcome, game.battle());
    showResultFrame(game, banners.p1, banners.p2, "", 0);
    if (game.round.outcome == GridCleared) {
        int32_t& wins = game.save.recordCounters[SinglePlayerWins];
        // In 64 bits: a count loaded from the save file may stand at the top of the range.
        const int64_t raised = static_cast<int64_t>(wins) + 1;
        wins = raised > singlePlayerWinsCap ? singlePlayerWinsCap : static_cast<int32_t>(raised);
    }
    p.presentFrame(Present::Now);
    p.delay(resultShowMs);

    showRoundFrame(game);
    p.presentFrame(Present::Now);

    enterHighScore(game);

    game.round.fadeState = FadeOut;
    do {
        stepFade(game.round);
        showRoundFrame(game);
        p.presentFrame(Present::Paced);
    } while (game.round.fadeState != FadeDone);
}

void enterHighScore(Game& game) {
    Platform& p = game.platform;
    const int32_t score1 = game.player(1).score;
    const int32_t score2 = game.player(2).score;
    int32_t candidate = 0;
    int nameRow = 0;
    int entering = 0;
    if (!game.battle()) {
        if (score1 > game.save.highScore) {
            candidate = score1;
            nameRow = nameRowSingle;
            entering = 1;
        }
    } else if (score1 >= score2) {  // ties go to player 1
        candidate = score1;
        nameRow = nameRowBattleP1;
        entering = 1;
    } else {
        candidate = score2;
        nameRow = nameRowBattleP2;
        entering = 2;
    }
    if (entering == 0 || candidate <= game.save.highScore) return;

    // The score is kept before the name is typed, so even a name left at once counts.
    game.save.highScore = candidate;
    std::string name;
    // Keys pressed during the result pause are not typed.
    p.flushInput();
    // Only the entering player's own pad, if they play with one; its keys work all the same.
    PadNameEntry pad =
        startPadNameEntry(p, entering == 1 ? game.save.controlSchemeP1 : game.save.controlSchemeP2);
    const int bannerP1 = entering == 1 ? BannerHighScore : BannerGameOver;
    const int bannerP2 = entering == 2 ? BannerHighScore : BannerGameOver;
    for (;;) {
        // One character a frame: a key first, else a pad button, whose press otherwise waits.
        int k = takeNameKey(p);
        if (k == 0) k = takePadNameKey(p, pad);
        if (k != 0) applyNameKey(name, k);
        stepPadNameEntry(p, pad);
        showResultFrame(game, bannerP1, bannerP2, name, nameRow, padNameCursor(pad));
        p.presentFrame(Present::Paced);
        // Esc, Enter and the pad's start button all accept the name typed so far; the third
        // character ends it at once.
        if (p.keyHit(vk::Escape) != 0 || p.keyHit(vk::Enter) != 0 || padEndsNameEntry(p, pad) ||
            name.size() >= highScoreNameLength) {
            break;
        }
    }
    p.delay(nameShowMs);
    while (name.size() < highScoreNameLength) name += '.';
    game.save.highScoreName = name;
    writeSaveData(game);
}

}  // namespace quindle
