// The save file "save.qdl": 127 bytes of little-endian integers and a three-byte name.
#pragma once
#include <cstdint>
#include <vector>
#include "game/game.h"
namespace quindle {
constexpr const char* saveFileName = "save.qdl";
constexpr int saveFileSize = 127;
// The file's bytes for these values, and back. Decoding reads as far as the bytes go: what
// lies beyond the end reads as zero bytes; bytes after the 127th are ignored.
std::vector<uint8_t> encodeSaveData(const SaveData& data);
SaveData decodeSaveData(const std::vector<uint8_t>& bytes);
void loadSaveData(Game& game);
void writeSaveData(Game& game);
}  // namespace quindle
