// The settings file's meeting-server line.
#include "online/meeting_setting.h"

#include "platform/room_link.h"

namespace quindle::online {

// Scans the settings text line by line and lets parseJoinAddress judge what follows the key;
// readMeetingServerSetting feeds it the file's bytes. A file without a closing newline still has
// its last line read.
std::optional<JoinAddress> meetingServerInSettings(const std::string& text) {
    constexpr std::string_view key = "meeting-server ";
    std::optional<JoinAddress> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The key counts only at the very start of a line, so '#' and indented lines drop out
        // here.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // Assigned even when parsing fails: a later bad line clears an earlier good one.
        found = parseJoinAddress(value, defaultMeetingPort);
    }
    return found;
}

std::optional<JoinAddress> readMeetingServerSetting(Platform& platform, const std::string& path) {
    if (path.empty()) return std::nullopt;
    const auto bytes = platform.readFile(path, largestSettingsFile);
    if (!bytes) return std::nullopt;
    return meetingServerInSettings(std::string(bytes->begin(), bytes->end()));
}

}  // namespace quindle::online
