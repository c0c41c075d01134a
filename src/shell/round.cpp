// The round driver: set-up, the 20 Hz tick in its fixed order, the end checks, each pass's
// frame and pause, and the close of a round.
#include "shell/round.h"

#include "computer/computer_player.h"
#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "game/bag_grid.h"
#include "game/round_random.h"
#include "game/screen.h"
#include "player/energy.h"
#include "player/input.h"
#include "shell/turn.h"

namespace quindle {

namespace {

constexpr int singlePlayerLevel = 1;
constexpr int battleLevel = 99;
constexpr int singlePlayerLayoutShift = 40;
constexpr int battleLayoutShift = 0;
// The first bag of a round is never the special one.
constexpr int32_t firstBagSpecial = SpecialBag;
constexpr int32_t firstBagReplacement = 0;

constexpr int planeMark = 304;
constexpr int gridClearedLevel = 20;

constexpr float musicStep = 0.1f;
constexpr int musicStepMs = 50;

// Held directions count on every second tick only; a throw is never thinned.
void thinHeldDirection(Game& game, int player) {
    PlayerState& ps = game.player(player);
    if (game.tickParity == 0 && ps.action != InputAction::Throw) ps.action = InputAction::None;
}

bool readyWithFullGrid(Game& game, int player) {
    return occupiedCells(game.grid(player)) == gridCells && game.player(player).phase == Ready;
}

bool exhausted(Game& game, int player) {
    const PlayerState& ps = game.player(player);
    return ps.energy < 1 && ps.phase == Ready;
}

// The music falls to silence in steps of a tenth, 50 ms apart: at a round's end and when a
// pause begins.
void fadeMusicOut(Game& game) {
    Platform& p = game.platform;
    for (float v = musicVolume; v >= 0.0f; v -= musicStep) {
        p.setChannelVolume(game.musicChannel, v);
        p.delay(musicStepMs);
    }
}

// Asks the resume keys in their order and stops at the first with a press, so the keys after
// it keep theirs; the press that resumes is used up here.
bool resumePressed(Platform& p) {
    for (int k : {vk::H, vk::Escape, vk::Space, vk::Enter}) {
        if (p.keyHit(k) != 0) return true;
    }
    return false;
}

}  // namespace

void clearRound(Game& game) {
    emptyGrid(game.grid(1));
    emptyGrid(game.grid(2));
    // The cue channels are kept: they still name the players' latest cues.
    game.round = RoundState{};
    game.backgroundOffsetX = 0;
    game.backgroundOffsetY = 0;
    game.driftDirection = backdropRandom(game, 0, driftDirections - 1);
}

void dealFirstBags(Game& game) {
    // Both first bags are drawn while the level is still 1, whatever the mode.
    nextBag(game, 1);
    nextBag(game, 2);
    for (int n = 1; n <= 2; ++n) {
        if (game.player(n).bagKind == firstBagSpecial) game.player(n).bagKind = firstBagReplacement;
    }

    const bool battle = game.battle();
    game.round.layoutShift = battle ? battleLayoutShift : singlePlayerLayoutShift;
    game.player(1).level = battle ? battleLevel : singlePlayerLevel;
    game.player(2).level = battle ? battleLevel : singlePlayerLevel;
}

void setUpRound(Game& game) {
    Platform& p = game.platform;
    clearRound(game);

    // The press that started the round is not seen by it.
    p.flushInput();
    p.setDrawColour(255, 255, 255);

    dealFirstBags(game);

    if (game.save.musicOn == 1) {
        game.musicChannel = p.playSound(game.assets.bgm);
        p.setChannelVolume(game.musicChannel, musicVolume);
    }

    game.round.ticker = p.createTicker(roundTickRate);
}

void runTurnAfterInput(Game& game, int player) {
    if (player == 1) {
        game.tickParity += 1;
        if (game.tickParity > 1) game.tickParity = 0;
    }
    thinHeldDirection(game, player);
    stepPlayerTurn(game, player);
}

void runPlayerTurns(Game& game, PassInput& input) {
    readPlayerInput(game, input, 1);
    runTurnAfterInput(game, 1);

    if (game.battle()) {
        if (isComputerScheme(game.save.controlSchemeP2)) {
            computer::setPlayerTwoAction(game);
        } else {
            readPlayerInput(game, input, 2);
        }
        runTurnAfterInput(game, 2);
    }
}

void runRoundTick(Game& game, PassInput& input) {
    runPlayerTurns(game, input);
    stepFade(game);
    stepBackgroundDrift(game);
    checkGridEnds(game);
    checkRoundEnds(game, input);
}

void playRound(Game& game) {
    Platform& p = game.platform;
    do {
        // Every tick that fell due runs before the next frame: the game keeps its speed and
        // drops frames when drawing falls behind.
        const int due = p.waitTicker(game.round.ticker);
        PassInput input(p);
        for (int i = 0; i < due; ++i) runRoundTick(game, input);
        if (input.takeKeyHits(vk::H) == 1) game.round.pauseRequested = 1;
        showRoundFrame(game);
        if (game.round.pauseRequested == 1) holdPause(game);
        p.presentFrame(Present::Now);
        // The outcome is looked at only after the frame, so a later tick of the same pass may
        // have replaced an earlier code.
    } while (game.round.outcome <= RoundRunning);
}

void holdPause(Game& game) {
    Platform& p = game.platform;
    // The first frame of the pause is shown at once, with the (ended) fade laid over it.
    drawPauseScreen(game);
    p.presentFrame(Present::Now);
    drawFadeOverlay(game);

    fadeMusicOut(game);
    // Paced to the display, so a paused game sleeps instead of spinning.
    while (!resumePressed(p)) {
        drawPauseScreen(game);
        p.presentFrame(Present::Paced);
    }
    p.setBlendMode(BlendMode::Masked);
    for (float v = -musicStep; v <= musicVolume; v += musicStep) {
        p.setChannelVolume(game.musicChannel, v);
    }
    // A fresh ticker drops the ticks that fell due while paused instead of running them in a
    // burst.
    p.stopTicker(game.round.ticker);
    game.round.ticker = p.createTicker(roundTickRate);
    game.round.pauseRequested = 0;
}

void finishRound(Game& game) {
    Platform& p = game.platform;
    p.playSound(game.assets.end);
    if (game.save.musicOn == 1) {
        fadeMusicOut(game);
        p.stopChannel(game.musicChannel);
    }
    p.stopTicker(game.round.ticker);
    runRoundEnd(game);
}

void checkGridEnds(Game& game) {
    const bool full1 = readyWithFullGrid(game, 1);
    const bool full2 = readyWithFullGrid(game, 2);
    if (full1) game.round.outcome = Player1GridFull;
    if (full2) game.round.outcome = Player2GridFull;
    if (full1 && full2) game.round.outcome = BothGridsFull;
    const PlayerState& p1 = game.player(1);
    if (occupiedCells(game.grid(1)) == 0 && p1.phase == Ready && p1.level >= gridClearedLevel &&
        !game.battle()) {
        game.round.outcome = GridCleared;
    }
}

void checkRoundEnds(Game& game, PassInput& input) {
    checkRoundEnds(game, input.takeKeyHits(vk::Escape) != 0);
}

void checkRoundEnds(Game& game, bool escapePending) {
    if (escapePending) game.round.outcome = QuitByEscape;
    if (game.battle()) {
        const bool arrived1 = game.player(1).planeProgress > planeMark;
        const bool arrived2 = game.player(2).planeProgress > planeMark;
        if (arrived1) game.round.outcome = Player1PlaneArrived;
        if (arrived2) game.round.outcome = Player2PlaneArrived;
        if (arrived1 && arrived2) game.round.outcome = BothPlanesArrived;
        if (exhausted(game, 2)) game.round.outcome = Player2OutOfEnergy;
    }
    if (exhausted(game, 1)) game.round.outcome = Player1OutOfEnergy;
}

}  // namespace quindle
