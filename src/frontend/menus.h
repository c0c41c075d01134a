// The title screen, main menu, options, records and credits.
#pragma once
#include "shell/game.h"
namespace quindle {
enum MenuScreen : int { TitleScreen = 0, MainMenu = 1, OptionsMenu = 2, RecordsScreen = 3, CreditsScreen = 4 };
// 1: start a round (gameMode set), -1: quit.
int runMenus(Game& game);
}  // namespace quindle
