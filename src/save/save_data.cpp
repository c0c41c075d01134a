// The save file "save.qdl": reading it once at start-up and writing it whole, crash-safe.
#include "save/save_data.h"

#include <cstdio>
#include <string>

namespace quindle {

namespace {

// Byte offsets of the fixed layout.
constexpr size_t offsetHighScore = 0;
constexpr size_t offsetBackgroundOn = 4;
constexpr size_t offsetMusicOn = 8;
constexpr size_t offsetSchemeP1 = 12;
constexpr size_t offsetSchemeP2 = 16;
constexpr size_t offsetName = 20;
constexpr size_t nameLength = highScoreNameLength;
constexpr size_t offsetCounters = 23;  // entry k at 23 + 4k, not aligned

void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFFu);
    }
}

// A field that lies partly beyond the end keeps the bytes that are there as its low-order
// bytes; the rest read as zero.
int32_t getInt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (at + i < bytes.size()) {
            bits |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        }
    }
    return static_cast<int32_t>(bits);  // two's complement, well defined since C++20
}

}  // namespace

std::vector<uint8_t> encodeSaveData(const SaveData& data) {
    std::vector<uint8_t> bytes(saveFileSize, 0);
    putInt(bytes, offsetHighScore, data.highScore);
    putInt(bytes, offsetBackgroundOn, data.backgroundOn);
    putInt(bytes, offsetMusicOn, data.musicOn);
    putInt(bytes, offsetSchemeP1, data.controlSchemeP1);
    putInt(bytes, offsetSchemeP2, data.controlSchemeP2);
    // The name always takes its three bytes, so the counters never shift even if a shorter
    // or longer name reached memory; a missing character is written as code 0.
    for (size_t i = 0; i < nameLength; ++i) {
        bytes[offsetName + i] =
            i < data.highScoreName.size() ? static_cast<uint8_t>(data.highScoreName[i]) : 0;
    }
    for (size_t k = 0; k < recordCounterCount; ++k) {
        putInt(bytes, offsetCounters + 4 * k, data.recordCounters[k]);
    }
    return bytes;
}

SaveData decodeSaveData(const std::vector<uint8_t>& bytes) {
    // A file that exists is taken as found: what it lacks reads as zero, not as the defaults.
    SaveData data;
    data.highScore = getInt(bytes, offsetHighScore);
    data.backgroundOn = getInt(bytes, offsetBackgroundOn);
    data.musicOn = getInt(bytes, offsetMusicOn);
    data.controlSchemeP1 = getInt(bytes, offsetSchemeP1);
    data.controlSchemeP2 = getInt(bytes, offsetSchemeP2);
    data.highScoreName.assign(nameLength, '\0');
    for (size_t i = 0; i < nameLength; ++i) {
        if (offsetName + i < bytes.size()) {
            data.highScoreName[i] = static_cast<char>(bytes[offsetName + i]);
        }
    }
    for (size_t k = 0; k < recordCounterCount; ++k) {
        data.recordCounters[k] = getInt(bytes, offsetCounters + 4 * k);
    }
    return data;
}

void loadSaveData(Game& game) {
    Platform& p = game.platform;
    // A directory of that name, or no file at all, leaves the defaults.
    const std::string& path = game.launch.savePath;
    if (!p.isRegularFile(path)) {
        return;
    }
    // A file that cannot be read leaves the defaults too. Only the bytes the layout uses are
    // read, so a huge file costs neither memory nor time.
    if (auto bytes = p.readFile(path, saveFileSize)) {
        game.save = decodeSaveData(*bytes);
    }
}

void writeSaveData(Game& game) {
    Platform& p = game.platform;
    // writeFileAtomic replaces the file in one step, so a crash or power loss mid-save leaves
    // the previous save intact instead of a torn or empty one. A save that fails must not
    // disturb the quit or the round: one line on standard error, and the game goes on.
    if (!p.writeFileAtomic(game.launch.savePath, encodeSaveData(game.save))) {
        std::fprintf(stderr, "Quindle: the save was not written (%s)\n", p.lastError().c_str());
    }
}

}  // namespace quindle
