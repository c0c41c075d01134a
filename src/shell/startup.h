// Start-up: the display questions, the assets, the splash; and runGame, which never returns.
#pragma once
#include "game/game.h"
namespace quindle {
[[noreturn]] void runGame(Game& game);
void askDisplayMode(Game& game);
// Loads the whole catalogue; a missing or broken file ends the program with status 1 after
// naming the file.
void loadAssets(Game& game);
void showSplash(Game& game);
// The last picture of a platform whose picture stays after the program ends (a web page).
void showFarewell(Game& game);
}  // namespace quindle
