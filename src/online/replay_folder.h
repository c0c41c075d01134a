// The replays of online rounds kept in the player's data folder: one file a round, named by
// the date and time it ended, the round and which side this game played, the newest fifty
// kept; and the folder read back as a list, newest first.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "online/replay_file.h"
#include "platform/platform.h"

namespace quindle::online {

constexpr size_t keptReplays = 50;

// "20261219-091500-round-1-host.qrp" for round 1 of a meeting that ended at that time (UTC),
// kept by the host, who plays player 1; "-guest" for the guest (player 2).
std::string replayFileName(std::time_t endedAt, int round, int ownPlayer);

// Writes the replay (atomically) into folder, then removes all but the newest keptReplays of
// the folder's replays. ownPlayer is 1 for the host's game, 2 for the guest's. False when it
// could not be written; "" as folder keeps nothing.
bool keepReplay(Platform& p, const std::string& folder, const Replay& replay, int round,
                int ownPlayer);

// What a replay's file name says. Names written before the side was named carry none
// (ownPlayer 0); a letter x after the round or the side tells rounds apart that ended in the
// same second.
struct ReplayName {
    std::time_t endedAt = 0;  // UTC
    int round = 0;
    int ownPlayer = 0;  // 1 host, 2 guest, 0 not named
    int repeats = 0;    // the x's
};
std::optional<ReplayName> parseReplayFileName(const std::string& name);

// An entry of the folder whose name ends as a replay's, whatever it holds: the file's name,
// its path, and what the name says when the game could have written it.
struct ReplayFolderEntry {
    std::string fileName;
    std::string path;
    std::optional<ReplayName> name;
};
// Newest first by what the names say; names the game did not write come last. A folder that
// is not there gives none.
std::vector<ReplayFolderEntry> listReplayFolder(const std::string& folder);

}  // namespace quindle::online
