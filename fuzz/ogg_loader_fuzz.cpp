// Fuzz target: the Ogg Vorbis loader. Hostile sound files must be refused with a reason, never
// crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_data.h"
#include "support/ogg_pages.h"

namespace {

// Gives every whole page the checksum it should carry, so that mutated pages reach the decoder
// instead of stopping at the checksum test. True when some page changed.
bool fixChecksums(std::vector<uint8_t>& bytes) {
    bool changed = false;
    for (const quindle::test::OggPage& page : quindle::test::oggPages(bytes))
        changed |= quindle::test::sealOggPage(bytes, page);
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
