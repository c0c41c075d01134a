// The local round's driver: set-up on the platform, each pass's ticks read from the keys and
// joypads, its frame and pause, and the close of a round. The rules themselves are the round's
// tick (round/round_tick.h).
#pragma once
#include "game/game.h"
#include "game/pass_input.h"
#include "round/round_tick.h"
namespace quindle {
// The round started on the platform's stream, the input flushed, the music and the ticker
// started; `effects` gets the start's rolls.
void setUpRound(Game& game, TickEffects& effects);
void setUpRound(Game& game);
// The inputs of one tick as the pass's input shows them: player 1's controls, player 2's in
// battle (or the computer's action, when it plays player two), and a pending Esc.
TickInputs readTickInputs(Game& game, PassInput& input);
// One tick of game.round by the local rules: its inputs read, the tick, its cues played and
// its record counts counted; `effects` keeps what it caused.
void runRoundTick(Game& game, PassInput& input, TickEffects& effects);
void playRound(Game& game);
void finishRound(Game& game);
// The pause asked for in this pass: its first frame, the music dipped, the pause screen until a
// resume key, the music back and a fresh ticker.
void holdPause(Game& game);
}  // namespace quindle
