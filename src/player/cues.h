// The player's sound cues: each on a fresh channel, panned to the player's side in battle.
#pragma once
#include "game/game.h"
namespace quindle {
enum Cue : int { CueCombo = 1, CueLand = 2, CueThrow = 3 };
// Plays a cue a tick asked for on a fresh channel of its player; `battle` pans it to that
// player's side.
void playCue(Game& game, const CueEvent& cue, bool battle);
}  // namespace quindle
