// Showing a replay in the game's window at the round's speed, as the round looked.
#pragma once
#include "game/game.h"
#include "online/replay_file.h"
namespace quindle::online {
// What follows the replay's last tick: the command line's showing keeps the last picture two
// seconds and ends; the list's waits for a key and goes back to the list.
enum class ReplayEnding { HoldThenEnd, WaitForKey };
// Runs the replay's ticks 20 a second with their cues and draws each pass as a battle is drawn,
// with REPLAY and ESC TO LEAVE in the top left corner; after the last tick the round's result
// banners show. Esc ends it at any time. The game's display must be open and its assets
// loaded; nothing is saved.
void showReplay(Game& game, const Replay& replay, ReplayEnding ending = ReplayEnding::HoldThenEnd);
}  // namespace quindle::online
