// Turning a player's control scheme into one input action per tick.
#pragma once
#include "shell/game.h"
namespace quindle {
// Sets player's action from the player's ControlScheme (keys held, throw presses, joypads).
void readPlayerInput(Game& game, int player);
}  // namespace quindle
