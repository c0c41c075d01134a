// Which meeting server the game uses: --meeting-server on the command line, else a line of the
// player's settings file ($XDG_CONFIG_HOME/quindle/settings), never the save file.
#pragma once

#include <optional>
#include <string>

#include "online/net_address.h"
#include "platform/platform.h"

namespace quindle::online {

// The largest settings file read: a few lines of a player's hand.
constexpr size_t largestSettingsFile = 4096;

// The server of the line "meeting-server HOST[:PORT]" in the file's text; lines starting with
// '#' and blank ones are skipped, and the last such line wins. nullopt when none is there or
// the address does not parse.
std::optional<JoinAddress> meetingServerInSettings(const std::string& text);
// The same read from the file; nullopt without the file (or path "").
std::optional<JoinAddress> readMeetingServerSetting(Platform& platform, const std::string& path);

}  // namespace quindle::online
