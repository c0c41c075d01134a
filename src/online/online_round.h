// The online rounds of a meeting: each round played over the link with a rollback session,
// its result, the tally of the meeting and the rematch question, until a player leaves.
#pragma once

#include <string>

#include "game/game.h"
#include "online/online_battle.h"

namespace quindle::online {

// Plays rounds until this player is to go back to the title. The match's link is closed when
// it returns. Online rounds change neither the high score nor the record counters.
void playOnlineRounds(Game& game, OnlineMatch& match);

// "YOU 2 THEM 1"
std::string onlineTallyText(int wins, int losses);

}  // namespace quindle::online
