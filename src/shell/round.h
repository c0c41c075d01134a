// The round driver: set-up, the 20 Hz tick, the end checks, the pause, and the close of a round.
#pragma once
#include "game/game.h"
#include "game/pass_input.h"
namespace quindle {
void setUpRound(Game& game);
// The two halves of a round's set-up that touch only the round: both holds emptied, a fresh
// RoundState, the backdrop back in its corner with a new direction; then both first bags
// dealt and the levels and layout of the mode. setUpRound runs them around its platform calls;
// a network round runs them on its own streams.
void clearRound(Game& game);
void dealFirstBags(Game& game);
// The body of one tick, exactly as playRound runs it, reading the pass's input: the players'
// share, then the fade, the backdrop's drift and the end checks.
void runRoundTick(Game& game, PassInput& input);
// The players' share of a tick: each active player's input, thinned on alternate ticks, and
// turn; the parity flips after player 1's input.
void runPlayerTurns(Game& game, PassInput& input);
// A player's turn once its action is set: the parity flips before player 1's thinning, the
// held direction is thinned on alternate ticks, then stepPlayerTurn.
void runTurnAfterInput(Game& game, int player);
void playRound(Game& game);
void finishRound(Game& game);
void checkGridEnds(Game& game);
// Esc asked of the pass's input, as the first of the checks.
void checkRoundEnds(Game& game, PassInput& input);
// The same checks with the pending Esc given as a value (a network round's inputs).
void checkRoundEnds(Game& game, bool escapePending);
// The pause asked for in this pass: its first frame, the music dipped, the pause screen until a
// resume key, the music back and a fresh ticker.
void holdPause(Game& game);
}  // namespace quindle
