// Turning a player's control scheme into one input action per tick.
#pragma once
#include "game/game.h"
#include "game/pass_input.h"
namespace quindle {
// The player's action of this tick from the player's ControlScheme (keys held, throw presses,
// joypads), as the pass's input shows them.
InputAction readPlayerInput(const Game& game, PassInput& input, int player);
}  // namespace quindle
