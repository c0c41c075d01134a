// The game's version, as the build gives it.
#include "game/version.h"

#ifndef QUINDLE_VERSION_MAJOR
#error "the build gives the game's version as QUINDLE_VERSION_MAJOR, _MINOR and _PATCH"
#endif

namespace quindle {

GameVersion thisGameVersion() {
    return {QUINDLE_VERSION_MAJOR, QUINDLE_VERSION_MINOR, QUINDLE_VERSION_PATCH};
}

std::string versionText(const GameVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::optional<GameVersion> versionFromText(const std::string& text) {
    uint8_t parts[3] = {};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The test itself steps past the full stop, so the digits of the second and third numbers
        // start right after it.
        if (i > 0 && (at >= text.size() || text[at++] != '.')) return std::nullopt;
        int value = 0;
        const size_t first = at;
        // Stopping at three digits keeps the value to 999 at most; a fourth digit then fails as a
        // missing full stop or as leftover text.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 3) {
            value = value * 10 + (text[at++] - '0');
        }
        // Rejects an empty number, as in "1..0", and 256 to 999, before the narrowing cast.
        if (at == first || value > 255) return std::nullopt;
        parts[i] = static_cast<uint8_t>(value);
    }
    if (at != text.size()) return std::nullopt;
    return GameVersion{parts[0], parts[1], parts[2]};
}

std::string gameVersion() { return versionText(thisGameVersion()); }

}  // namespace quindle
