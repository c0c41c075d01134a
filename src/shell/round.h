// The round driver: set-up, the 20 Hz tick, the end checks, the pause, and the close of a round.
#pragma once
#include "game/game.h"
#include "game/pass_input.h"
namespace quindle {
void setUpRound(Game& game);
// The body of one tick, exactly as playRound runs it, reading the pass's input: the players'
// share, then the fade, the backdrop's drift and the end checks.
void runRoundTick(Game& game, PassInput& input);
// The players' share of a tick: each active player's input, thinned on alternate ticks, and
// turn; the parity flips after player 1's input.
void runPlayerTurns(Game& game, PassInput& input);
void playRound(Game& game);
void finishRound(Game& game);
void checkGridEnds(Game& game);
void checkRoundEnds(Game& game, PassInput& input);
// The pause asked for in this pass: its first frame, the music dipped, the pause screen until a
// resume key, the music back and a fresh ticker.
void holdPause(Game& game);
}  // namespace quindle
