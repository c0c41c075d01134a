// The end of a round: result banners, the high-score entry, the fade to black.
#pragma once
#include "game/game.h"
namespace quindle {
// The banners of each player's hold for a round's outcome, NoBanner where none is shown.
struct Banners {
    int p1, p2;
};
Banners resultBanners(int outcome, bool battle);
void runRoundEnd(Game& game);
void enterHighScore(Game& game);
}  // namespace quindle
