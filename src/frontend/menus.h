// The title screen, main menu, options, records and credits.
#pragma once
#include "game/game.h"
namespace quindle {
enum MenuScreen : int { TitleScreen = 0, MainMenu = 1, OptionsMenu = 2, RecordsScreen = 3, CreditsScreen = 4 };
enum class MenuResult { StartRound, Quit };
// StartRound comes with gameMode set.
MenuResult runMenus(Game& game);
}  // namespace quindle
