// The last address a player joined, offered again the next time: a small file of its own in
// the player's state folder, never in the save file.
#pragma once

#include <string>

#include "platform/platform.h"

namespace quindle::online {

// The address kept in the file, or "" when there is none or what is there is no address.
std::string readLastAddress(Platform& platform, const std::string& path);
// Replaces the file as one step. Nothing happens when path is "".
void keepLastAddress(Platform& platform, const std::string& path, const std::string& address);

}  // namespace quindle::online
