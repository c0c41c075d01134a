// Keeping online rounds' replays: names that sort by time, so the oldest go first.
#include "online/replay_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/version.h"

namespace quindle::online {

namespace {

constexpr const char* replayEnding = ".qrp";
// At most this many names are tried for rounds that end in the same second.
constexpr int namesTried = 100;

bool isReplayName(const std::string& name) {
    const std::string ending = replayEnding;
    return name.size() > ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

void removeOldest(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isReplayName(name) && it->is_regular_file(ec)) names.push_back(name);
    }
    if (names.size() <= keptReplays) return;
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i + keptReplays < names.size(); ++i) {
        std::filesystem::remove(folder + names[i], ec);
    }
}

}  // namespace

std::string replayFileName(std::time_t endedAt, int round) {
    std::tm t{};
    gmtime_r(&endedAt, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-round-%d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, round);
    return std::string(text) + replayEnding;
}

bool keepReplay(Platform& p, const std::string& folder, const Replay& replay, int round) {
    if (folder.empty()) return false;
    std::string name = replayFileName(std::time(nullptr), round);
    // A round of the same number ending in the same second gets a letter after its number.
    for (int i = 0; i < namesTried && p.isRegularFile(folder + name); ++i) {
        name = name.substr(0, name.size() - 4);
        name += "x";
        name += replayEnding;
    }
    if (!p.writeFileAtomic(folder + name, encodeReplay(replay, gameVersion()))) {
        return false;
    }
    removeOldest(folder);
    return true;
}

}  // namespace quindle::online
