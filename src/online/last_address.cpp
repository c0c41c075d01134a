// The last-address file: one line, the address as typed, read back only when it is one.
#include "online/last_address.h"

#include "online/net_address.h"

namespace quindle::online {

std::string readLastAddress(Platform& platform, const std::string& path) {
    if (path.empty()) return "";
    // A line and its end, no more: a larger file is not ours.
    const auto bytes = platform.readFile(path, longestAddress + 2);
    if (!bytes) return "";
    std::string text(bytes->begin(), bytes->end());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!parseJoinAddress(text, defaultOnlinePort)) return "";
    return text;
}

void keepLastAddress(Platform& platform, const std::string& path, const std::string& address) {
    if (path.empty() || readLastAddress(platform, path) == address) return;
    std::vector<uint8_t> bytes(address.begin(), address.end());
    bytes.push_back('\n');
    platform.writeFileAtomic(path, bytes);
}

}  // namespace quindle::online
