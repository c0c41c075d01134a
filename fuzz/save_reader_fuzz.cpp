// Fuzz target: the save-file reader. Any bytes must decode without a fault, and writing the
// values back must give the file's first 127 bytes (zeros where the file was shorter).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const quindle::SaveData decoded = quindle::decodeSaveData(bytes);
    const std::vector<uint8_t> written = quindle::encodeSaveData(decoded);
    if (written.size() != static_cast<size_t>(quindle::saveFileSize)) std::abort();
    for (size_t i = 0; i < written.size(); ++i) {
        const uint8_t expected = i < size ? data[i] : 0;
        if (written[i] != expected) std::abort();
    }
    return 0;
}
