// Showing a replay in the game's window at the round's speed, as the round looked.
#pragma once
#include "game/game.h"
#include "online/replay_file.h"
namespace quindle::online {
// Runs the replay's ticks 20 a second with their cues and draws each pass as a battle is drawn;
// after the last tick the last picture stays for two seconds. Esc ends it at any time. The
// game's display must be open and its assets loaded; nothing is saved.
void showReplay(Game& game, const Replay& replay);
}  // namespace quindle::online
