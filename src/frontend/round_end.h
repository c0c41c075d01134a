// The end of a round: result banners, the high-score entry, the fade to black.
#pragma once
#include "game/game.h"
namespace quindle {
void runRoundEnd(Game& game);
void enterHighScore(Game& game);
}  // namespace quindle
