// The round driver: set-up, the 20 Hz tick in its fixed order, the end checks, the fade and
// the background drift, and the close of a round.
#include "shell/round.h"

#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "grid/bag_grid.h"
#include "grid/turn.h"
#include "player/energy.h"
#include "player/input.h"

namespace quindle {

namespace {

constexpr int roundTickRate = 20;
constexpr int startPosition = 16;
constexpr int singlePlayerLevel = 1;
constexpr int battleLevel = 99;
constexpr int singlePlayerLayoutShift = 40;
constexpr int battleLayoutShift = 0;
// The first bag of a round is never the special one.
constexpr int32_t firstBagSpecial = SpecialBag;
constexpr int32_t firstBagReplacement = 0;

constexpr int planeMark = 304;
constexpr int gridClearedLevel = 20;

constexpr float fadeInStep = 0.03f;
constexpr float fadeOutStep = 0.02f;
constexpr float musicFadeStep = 0.1f;
constexpr int musicFadeStepMs = 50;

constexpr int driftTurnChance = 200;  // a turn is considered once in 201 ticks
constexpr int driftDirections = 8;
constexpr int driftX[driftDirections] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int driftY[driftDirections] = {0, -1, -1, -1, 0, 1, 1, 1};

namespace key {
constexpr int H = 72;
}

void resetPlayer(PlayerState& ps) {
    // The cue channel is kept: it still names the player's latest cue.
    ps.phase = Ready;
    ps.position = startPosition;
    ps.action = None;
    ps.bagKind = 0;
    ps.flightCell = 0;
    ps.clearedCount = 0;
    ps.level = 1;
    ps.score = 0;
    ps.energy = fullEnergy;
    ps.planeProgress = 0;
    ps.energyTick = 0;
    ps.flashTicks = 0;
}

// Held directions count on every second tick only; a throw is never thinned.
void thinHeldDirection(Game& game, int player) {
    PlayerState& ps = game.player(player);
    if (game.tickParity == 0 && ps.action != Throw) ps.action = None;
}

bool readyWithFullGrid(Game& game, int player) {
    return occupiedCells(game.grid(player)) == gridCells && game.player(player).phase == Ready;
}

bool exhausted(Game& game, int player) {
    const PlayerState& ps = game.player(player);
    return ps.energy < 1 && ps.phase == Ready;
}

}  // namespace

void setUpRound(Game& game) {
    Platform& p = game.platform;
    emptyGrid(game.grid(1));
    emptyGrid(game.grid(2));
    resetPlayer(game.player(1));
    resetPlayer(game.player(2));

    game.animCounter = 8;  // the first composed frame shows step 0
    game.layoutShift = 0;
    game.tickRate = roundTickRate;
    game.backgroundOffsetX = 0;
    game.backgroundOffsetY = 0;
    game.driftDirection = p.randomInt(0, driftDirections - 1);
    game.fadeLevel = 1.0f;
    game.fadeState = FadeIn;

    // The press that started the round is not seen by it.
    p.flushInput();
    p.setDrawColour(255, 255, 255);

    // Both first bags are drawn while the level is still 1, whatever the mode.
    nextBag(game, 1);
    nextBag(game, 2);
    for (int n = 1; n <= 2; ++n) {
        if (game.player(n).bagKind == firstBagSpecial) game.player(n).bagKind = firstBagReplacement;
    }

    const bool battle = game.battle();
    game.layoutShift = battle ? battleLayoutShift : singlePlayerLayoutShift;
    game.player(1).level = battle ? battleLevel : singlePlayerLevel;
    game.player(2).level = battle ? battleLevel : singlePlayerLevel;

    if (game.save.musicOn == 1) {
        game.musicChannel = p.playSound(game.assets.bgm);
        p.setChannelVolume(game.musicChannel, game.musicVolume);
    }

    game.roundTicker = p.createTicker(game.tickRate);
    game.roundOutcome = RoundRunning;
    game.pauseRequested = 0;
}

void runRoundTick(Game& game) {
    readPlayerInput(game, 1);
    game.tickParity += 1;
    if (game.tickParity > 1) game.tickParity = 0;
    thinHeldDirection(game, 1);
    stepPlayerTurn(game, 1);

    if (game.battle()) {
        readPlayerInput(game, 2);
        thinHeldDirection(game, 2);
        stepPlayerTurn(game, 2);
    }

    stepFade(game);
    stepBackgroundDrift(game);
    checkGridEnds(game);
    checkRoundEnds(game);
}

void playRound(Game& game) {
    Platform& p = game.platform;
    do {
        // Every tick that fell due runs before the next frame: the game keeps its speed and
        // drops frames when drawing falls behind.
        const int due = p.waitTicker(game.roundTicker);
        for (int i = 0; i < due; ++i) runRoundTick(game);
        if (p.keyHit(key::H) == 1) game.pauseRequested = 1;
        drawPlayScreen(game);
        p.presentFrame(Present::Now);
        // The outcome is looked at only after the frame, so a later tick of the same pass may
        // have replaced an earlier code.
    } while (game.roundOutcome <= RoundRunning);
}

void finishRound(Game& game) {
    Platform& p = game.platform;
    p.playSound(game.assets.end);
    if (game.save.musicOn == 1) {
        for (float v = game.musicVolume; v >= 0.0f; v -= musicFadeStep) {
            p.setChannelVolume(game.musicChannel, v);
            p.delay(musicFadeStepMs);
        }
        p.stopChannel(game.musicChannel);
    }
    p.stopTicker(game.roundTicker);
    runRoundEnd(game);
}

void checkGridEnds(Game& game) {
    const bool full1 = readyWithFullGrid(game, 1);
    const bool full2 = readyWithFullGrid(game, 2);
    if (full1) game.roundOutcome = Player1GridFull;
    if (full2) game.roundOutcome = Player2GridFull;
    if (full1 && full2) game.roundOutcome = BothGridsFull;
    const PlayerState& p1 = game.player(1);
    if (occupiedCells(game.grid(1)) == 0 && p1.phase == Ready && p1.level >= gridClearedLevel &&
        !game.battle()) {
        game.roundOutcome = GridCleared;
    }
}

void checkRoundEnds(Game& game) {
    if (game.platform.keyHit(vk::Escape) != 0) game.roundOutcome = QuitByEscape;
    if (game.battle()) {
        const bool arrived1 = game.player(1).planeProgress > planeMark;
        const bool arrived2 = game.player(2).planeProgress > planeMark;
        if (arrived1) game.roundOutcome = Player1PlaneArrived;
        if (arrived2) game.roundOutcome = Player2PlaneArrived;
        if (arrived1 && arrived2) game.roundOutcome = BothPlanesArrived;
        if (exhausted(game, 2)) game.roundOutcome = Player2OutOfEnergy;
    }
    if (exhausted(game, 1)) game.roundOutcome = Player1OutOfEnergy;
}

void stepFade(Game& game) {
    if (game.fadeState == FadeIn) {
        game.fadeLevel -= fadeInStep;
        if (game.fadeLevel < 0.0f) game.fadeLevel = 0.0f;
    } else if (game.fadeState == FadeOut) {
        game.fadeLevel += fadeOutStep;
        if (game.fadeLevel > 1.0f) {
            game.fadeLevel = 1.0f;
            game.fadeState = FadeDone;
        }
    }
}

void stepBackgroundDrift(Game& game) {
    Platform& p = game.platform;
    if (p.randomInt(0, driftTurnChance) == 1) game.driftDirection += p.randomInt(-1, 1);
    if (game.driftDirection < 0) game.driftDirection = driftDirections - 1;
    if (game.driftDirection > driftDirections - 1) game.driftDirection = 0;
    game.backgroundOffsetX += driftX[game.driftDirection];
    game.backgroundOffsetY += driftY[game.driftDirection];
}

}  // namespace quindle
