// The replays of online rounds kept in the player's data folder: one file a round, named by
// the date and time it ended, the newest fifty kept.
#pragma once

#include <ctime>
#include <string>

#include "online/replay_file.h"
#include "platform/platform.h"

namespace quindle::online {

constexpr size_t keptReplays = 50;

// "20261219-091500-round-1.qrp" for a round that ended at that time (UTC).
std::string replayFileName(std::time_t endedAt, int round);

// Writes the replay (atomically) into folder, then removes all but the newest keptReplays of
// the folder's replays. False when it could not be written; "" as folder keeps nothing.
bool keepReplay(Platform& p, const std::string& folder, const Replay& replay, int round);

}  // namespace quindle::online
