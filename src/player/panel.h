// The player's panel on the play screen: score, level, energy bar, weight icon.
#pragma once
#include "shell/game.h"
namespace quindle {
// Draws the panel and stores the clamped level, score and energy back into the player's record.
void drawPlayerPanel(Game& game, int player);
}  // namespace quindle
