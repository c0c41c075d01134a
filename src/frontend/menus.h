// The title screen, main menu, options, records and credits.
#pragma once
#include "game/game.h"
namespace quindle {
enum MenuScreen : int {
    TitleScreen = 0,
    MainMenu = 1,
    OptionsMenu = 2,
    RecordsScreen = 3,
    CreditsScreen = 4,
    OnlineMenu = 5,
};
// HostOnline and JoinOnline come from the online battle screen (in a build with online battles).
enum class MenuResult { StartRound, Quit, HostOnline, JoinOnline };
// StartRound comes with gameMode set.
MenuResult runMenus(Game& game);

// The menus' backdrop: the tiles when the background is on, and the title picture at the given
// opacity. Other screens between rounds stand on it too.
void drawTitleBackdrop(const Game& game, float titleOpacity);
}  // namespace quindle
