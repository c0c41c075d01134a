// Drawing the hold in its oblique view, and the bag in the handler's hands.
#pragma once
#include "shell/game.h"
namespace quindle {
constexpr int BlinkFrame = 7;
void drawGrid(Game& game, int player);
void drawHeldBag(Game& game, int player);
void stepAnimCounter(Game& game);
}  // namespace quindle
