// The picture of a round, its pause screen, and the result screen.
#pragma once
#include <string>
#include "shell/game.h"
namespace quindle {
enum ResultBanner : int {
    NoBanner = -1,
    BannerWin = 0,
    BannerLose = 1,
    BannerPaused = 4,
    BannerGameOver = 5,
    BannerDraw = 6,
    BannerHighScore = 7,
};
// The character a joypad player is choosing, at the name's next place: drawn while lit, that
// place left empty in the dark half of the blink (a space offered is a steady gap).
struct NameCursor {
    bool shown = false;
    bool lit = false;
    char character = 'A';
};
void drawPlayScreen(Game& game);
void drawResultScreen(Game& game, int bannerP1, int bannerP2, const std::string& name, int nameRow,
                      NameCursor cursor = {});
}  // namespace quindle
