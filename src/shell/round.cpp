// Round driver (to be filled in).
#include "shell/round.h"

namespace quindle {

void setUpRound(Game&) {}
void runRoundTick(Game&) {}
void playRound(Game&) {}
void finishRound(Game&) {}
void checkGridEnds(Game&) {}
void checkRoundEnds(Game&) {}
void stepFade(Game&) {}
void stepBackgroundDrift(Game&) {}

}  // namespace quindle
