// The list of kept replays, reached from the online battle screen: newest first, each with its
// date and time, its result from this player's side and its length; Select watches one, Esc
// goes back.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "game/game.h"
#include "online/replay_folder.h"

namespace quindle::online {

enum class ReplayState {
    Unread,        // not looked at yet: the list reads the rows it shows, one a frame
    Sound,         // a replay this game shows
    Damaged,       // not a replay, cut short, damaged, too large, or a round that ends early
    OtherVersion,  // a replay of another version of the game or of another format
    Unreadable,    // not a file, or a file that cannot be read
};

struct ReplayListEntry {
    ReplayFolderEntry file;
    ReplayState state = ReplayState::Unread;
    int32_t outcome = RoundRunning;  // after the last tick
    size_t ticks = 0;
    std::array<bool, 2> escapeAtEnd{};  // which players pressed Esc in the last tick
};

// Reads the entry's file (no more than a replay can be) and plays it through, to know its
// outcome and length; a file that fails anywhere is marked, never shown.
void readReplayEntry(Platform& p, ReplayListEntry& entry);

// The result as this game's player had it ("YOU WON", "THEY LEFT"), or as host and guest for a
// replay whose name does not say which side this game played; "NOT FINISHED" for a round that
// ended without an outcome (the connection lost, the checksums apart).
std::string replayResultText(const ReplayListEntry& entry);
// "45 S", "2 MIN 05 S": the round's length in whole seconds.
std::string replayLengthText(size_t ticks);
// A row of the list, in columns: the date and time (given as local time) or, for a name the
// game did not write, the name in the font's characters; then the result or what is wrong with
// the file; then the length.
std::string replayRowText(const ReplayListEntry& entry, const std::tm& endedLocal);

// The list screen over the menus' backdrop, until Esc. The folder is read when it opens.
void runReplayList(Game& game);

}  // namespace quindle::online
