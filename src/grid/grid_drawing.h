// Drawing the hold in its oblique view, and the bag in the handler's hands.
#pragma once
#include "game/game.h"
namespace quindle {
constexpr int BlinkFrame = 7;
void drawGrid(const Game& game, const RoundState& round, int player);
void drawHeldBag(const Game& game, const RoundState& round, int player);
// Steps of the frame, not of the tick: the blink counter moves on while a round fades in, and
// a landing shadow is shown on one drawn frame only, so it goes once that frame is drawn.
void stepAnimCounter(RoundState& round);
void expireShadows(RoundState& round, int player);
}  // namespace quindle
