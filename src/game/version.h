// The game's version: one home for what --version prints, what online battles announce and
// what a replay keeps.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quindle {

struct GameVersion {
    uint8_t major = 0, minor = 0, patch = 0;
    bool operator==(const GameVersion&) const = default;
};
// The version this game was built as.
GameVersion thisGameVersion();
// "1.4.0"
std::string versionText(const GameVersion& version);
// The other way: three numbers of 0 to 255 between full stops, nothing else.
std::optional<GameVersion> versionFromText(const std::string& text);
// This game's version as text: versionText(thisGameVersion()).
std::string gameVersion();

}  // namespace quindle
