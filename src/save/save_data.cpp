// Save file (to be filled in).
#include "save/save_data.h"

namespace quindle {

std::vector<uint8_t> encodeSaveData(const SaveData&) { return {}; }
SaveData decodeSaveData(const std::vector<uint8_t>&) { return {}; }
void loadSaveData(Game&) {}
void writeSaveData(Game&) {}

}  // namespace quindle
