// Keeping online rounds' replays: names that sort by time, so the oldest go first; and reading
// those names back for the list of replays.
#include "online/replay_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <vector>

#include "game/version.h"

namespace quindle::online {

namespace {

constexpr const char* replayEnding = ".qrp";
// At most this many names are tried for rounds that end in the same second.
constexpr int namesTried = 100;
// A round number has at most this many digits: a meeting never plays more rounds.
constexpr size_t roundDigitsMost = 6;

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

// Reads `count` digits at `at` as a number; false when one is not a digit.
bool digits(const std::string& s, size_t at, size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool takes(const std::string& s, size_t& at, const std::string& word) {
    if (s.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
}

}  // namespace

std::string replayFileName(std::time_t endedAt, int round, int ownPlayer) {
    std::tm t{};
    gmtime_r(&endedAt, &t);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-round-%d-%s", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, round,
                  ownPlayer == 2 ? "guest" : "host");
    return std::string(text) + replayEnding;
}

bool keepReplay(Platform& p, const std::string& folder, const Replay& replay, int round,
                int ownPlayer) {
    if (folder.empty()) return false;
    std::string name = replayFileName(std::time(nullptr), round, ownPlayer);
    // A round of the same number ending in the same second gets a letter after its side.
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

std::optional<ReplayName> parseReplayFileName(const std::string& name) {
    if (!isReplayName(name)) return std::nullopt;
    const std::string stem = name.substr(0, name.size() - std::string(replayEnding).size());
    std::tm t{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(stem, 0, 4, year) || !digits(stem, 4, 2, month) || !digits(stem, 6, 2, day) ||
        stem.size() < 15 || stem[8] != '-' || !digits(stem, 9, 2, hour) ||
        !digits(stem, 11, 2, minute) || !digits(stem, 13, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    size_t at = 15;
    if (!takes(stem, at, "-round-")) return std::nullopt;
    ReplayName r;
    const size_t roundStart = at;
    while (at < stem.size() && at - roundStart < roundDigitsMost && stem[at] >= '0' &&
           stem[at] <= '9') {
        r.round = r.round * 10 + (stem[at++] - '0');
    }
    if (at == roundStart) return std::nullopt;
    if (takes(stem, at, "-host")) {
        r.ownPlayer = 1;
    } else if (takes(stem, at, "-guest")) {
        r.ownPlayer = 2;
    }
    while (at < stem.size() && stem[at] == 'x') {
        ++r.repeats;
        ++at;
    }
    if (at != stem.size()) return std::nullopt;
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    r.endedAt = timegm(&t);
    return r;
}

std::vector<ReplayFolderEntry> listReplayFolder(const std::string& folder) {
    std::vector<ReplayFolderEntry> entries;
    if (folder.empty()) return entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isReplayName(name)) continue;
        entries.push_back({name, folder + name, parseReplayFileName(name)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ReplayFolderEntry& a, const ReplayFolderEntry& b) {
                  if (a.name.has_value() != b.name.has_value()) return a.name.has_value();
                  if (a.name) {
                      const auto key = [](const ReplayName& n) {
                          return std::make_tuple(n.endedAt, n.round, n.repeats);
                      };
                      if (key(*a.name) != key(*b.name)) return key(*a.name) > key(*b.name);
                  }
                  return a.fileName > b.fileName;
              });
    return entries;
}

}  // namespace quindle::online
