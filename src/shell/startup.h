// Start-up: the display questions, the assets, the splash; and runGame, which never returns.
#pragma once
#include "shell/game.h"
namespace quindle {
constexpr const char* appTitle = "Quindle";
// The studio's web address, in the start-up questions and on the credits screen.
constexpr const char* studioWebAddress = "WWW.VELMARO.EXAMPLE";
[[noreturn]] void runGame(Game& game);
void askDisplayMode(Game& game);
// Loads the whole catalogue; a missing or broken file ends the program with status 1 after
// naming the file.
void loadAssets(Game& game);
void showSplash(Game& game);
}  // namespace quindle
