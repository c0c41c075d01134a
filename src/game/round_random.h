// Where a round's random draws come from: the platform's one stream in a local round, the
// network round's own streams when it has them.
#pragma once
#include "game/game.h"
namespace quindle {
// A draw for the player's bags (player 1 or 2).
int playerRandom(Game& game, int player, int lo, int hi);
// A draw for the backdrop's drift.
int backdropRandom(Game& game, int lo, int hi);
}  // namespace quindle
