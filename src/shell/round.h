// The round driver: set-up, the 20 Hz tick, the end checks, the fade and background drift.
#pragma once
#include "shell/game.h"
namespace quindle {
void setUpRound(Game& game);
// The body of one tick, exactly as playRound runs it.
void runRoundTick(Game& game);
void playRound(Game& game);
void finishRound(Game& game);
void checkGridEnds(Game& game);
void checkRoundEnds(Game& game);
void stepFade(Game& game);
void stepBackgroundDrift(Game& game);
}  // namespace quindle
