// The title screen, main menu, options, records and credits.
#pragma once
#include <cstdint>
#include <string>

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
// HostOnline, JoinOnline and WatchReplays come from the online battle screen (in a build with
// online battles).
enum class MenuResult { StartRound, Quit, HostOnline, JoinOnline, WatchReplays };
// Where the menus open: the title, fading in as ever, or the online battle screen on REPLAYS
// under the title already shown, for the way back from the list of replays.
enum class MenuEntry { Title, Replays };
// StartRound comes with gameMode set. WatchReplays leaves at once, with no fade: the list of
// replays stands on the same backdrop.
MenuResult runMenus(Game& game, MenuEntry entry = MenuEntry::Title);

// The menus' backdrop: the tiles when the background is on, and the title picture at the given
// opacity. Other screens between rounds stand on it too.
void drawTitleBackdrop(const Game& game, float titleOpacity);

// What the menus read in a frame, for screens that move as they do: Esc, a select key (Space,
// Enter, right Ctrl, button 0 of either joypad) and a held direction, read only more than
// 150 ms after the last one taken (lastMoveTime, which a direction read moves on).
enum MenuDirection : int { NoDirection = 0, DirLeft = 1, DirRight = 2, DirUp = 3, DirDown = 4 };
struct MenuKeys {
    bool select = false;
    bool back = false;
    int direction = NoDirection;
};
MenuKeys readMenuKeys(Platform& p, int64_t& lastMoveTime);
// A row as the menus draw it: grey 255 when highlighted, 150 otherwise; white afterwards.
void drawMenuRow(const Game& game, const std::string& text, int x, int y, bool highlighted);
// The maker's notice line at the foot of the menus.
void drawMenuNotice(const Game& game);
}  // namespace quindle
