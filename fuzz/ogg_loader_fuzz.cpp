// Fuzz target: the Ogg Vorbis loader. Hostile sound files must be refused with a reason, never
// crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    auto sound = quindle::decodeOgg(bytes, error);
    if (!sound) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (sound->pcm.size() % 2 != 0) std::abort();
    return 0;
}
