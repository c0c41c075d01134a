// The player's sound cues: each on a fresh channel, panned to the player's side in battle.
#pragma once
#include "game/game.h"
namespace quindle {
enum Cue : int { CueCombo = 1, CueLand = 2, CueThrow = 3 };
void playCue(Game& game, int player, int cue);
}  // namespace quindle
