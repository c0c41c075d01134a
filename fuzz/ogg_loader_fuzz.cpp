// Fuzz target: the Ogg Vorbis loader. Hostile sound files must be refused with a reason, never
// crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_data.h"

namespace {

// Gives every whole page the checksum it should carry, so that mutated pages reach the decoder
// instead of stopping at the checksum test. True when some page changed.
bool fixChecksums(std::vector<uint8_t>& bytes) {
    bool changed = false;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes[at] == 'O' && bytes[at + 1] == 'g' &&
           bytes[at + 2] == 'g' && bytes[at + 3] == 'S') {
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
        if (at + size > bytes.size()) break;
        const uint32_t crc = quindle::oggPageChecksum(&bytes[at], size);
        for (size_t i = 0; i < 4; ++i) {
            const auto b = static_cast<uint8_t>(crc >> (8 * i));
            changed |= bytes[at + 22 + i] != b;
            bytes[at + 22 + i] = b;
        }
        at += size;
    }
    return changed;
}

void check(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto sound = quindle::decodeOgg(bytes, error);
    if (!sound) {
        if (error.empty()) std::abort();
        return;
    }
    if (sound->pcm.empty() || sound->pcm.size() % 2 != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    check(bytes);
    if (fixChecksums(bytes)) check(bytes);
    return 0;
}
