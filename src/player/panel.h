// The player's panel on the play screen: score, level, energy bar, weight icon.
#pragma once
#include "game/game.h"
namespace quindle {
// A step of the frame: the level, score and energy are held within what the panel can show,
// and kept so.
void clampPanelNumbers(PlayerState& ps);
void drawPlayerPanel(const Game& game, const RoundState& round, int player);
}  // namespace quindle
