// The local round's driver: set-up on the platform, each pass's ticks by the round's rules on the
// keys and joypads, its frame and pause, and the close of a round.
#include "shell/round.h"

#include "computer/computer_player.h"
#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "game/rolls.h"
#include "player/cues.h"
#include "player/input.h"
#include "save/record_counts.h"

namespace quindle {

namespace {

constexpr float musicStep = 0.1f;
constexpr int musicStepMs = 50;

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

void setUpRound(Game& game, TickEffects& effects) {
    Platform& p = game.platform;
    PlatformRolls rolls(p);
    startRound(game.round, game.gameMode, game.endlessEnergy, rolls, effects);
    game.computerSeat = ComputerSeat{};
    // The press that started the round is not seen by it.
    p.flushInput();
    p.setDrawColour(255, 255, 255);

    if (game.save.musicOn == 1) {
        game.musicChannel = p.playSound(game.assets.bgm);
        p.setChannelVolume(game.musicChannel, musicVolume);
    }

    game.roundTicker = p.createTicker(roundTickRate);
}

void setUpRound(Game& game) {
    TickEffects effects;
    setUpRound(game, effects);
}

TickInputs readTickInputs(Game& game, PassInput& input) {
    TickInputs inputs{};
    inputs[0].action = readPlayerInput(game, input, 1);
    if (game.round.battle()) {
        inputs[1].action = isComputerScheme(game.save.controlSchemeP2)
                               ? computer::playerTwoAction(game)
                               : readPlayerInput(game, input, 2);
    }
    inputs[0].escape = input.takeKeyHits(vk::Escape) != 0;
    return inputs;
}

void runRoundTick(Game& game, PassInput& input, TickEffects& effects) {
    PlatformRolls rolls(game.platform);
    stepRound(game.round, readTickInputs(game, input), localRound, rolls, effects);
    for (const CueEvent& cue : effects.cues) playCue(game, cue, game.round.battle());
    countRecords(game.save.recordCounters, effects.records);
}

void playRound(Game& game) {
    Platform& p = game.platform;
    TickEffects effects;
    do {
        // Every tick that fell due runs before the next frame: the game keeps its speed and
        // drops frames when drawing falls behind.
        const int due = p.waitTicker(game.roundTicker);
        PassInput input(p);
        for (int i = 0; i < due; ++i) runRoundTick(game, input, effects);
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
    drawFadeOverlay(game, game.round);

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
    p.stopTicker(game.roundTicker);
    game.roundTicker = p.createTicker(roundTickRate);
    game.round.pauseRequested = 0;
}

void finishRound(Game& game) {
    Platform& p = game.platform;
    p.playSound(game.assets.end);
    if (game.save.musicOn == 1) {
        fadeMusicOut(game);
        p.stopChannel(game.musicChannel);
    }
    p.stopTicker(game.roundTicker);
    // The menus' backdrop drifts on from where the round's stopped.
    game.backdrop = game.round.backdrop;
    runRoundEnd(game);
}

}  // namespace quindle
