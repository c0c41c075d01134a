// libFuzzer target: replay files on arbitrary bytes, read and, when they read, played through.
// The first byte chooses whether the rest gets a correct checksum first, so the fuzzer also
// reaches the checks and the round behind the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "online/replay_file.h"
#include "game/version.h"

namespace {

uint32_t crc32(const uint8_t* bytes, size_t size) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 4) {
        const uint32_t c = crc32(bytes.data(), bytes.size() - 4);
        for (size_t i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
    }
    const auto read =
        quindle::online::decodeReplay(bytes.data(), bytes.size(), quindle::gameVersion());
    if (read.replay.has_value() == !read.problem.empty()) std::abort();
    if (!read.replay) return 0;
    if (read.replay->inputBytes.size() > bytes.size()) std::abort();
    size_t ticks = 0;
    quindle::online::playReplay(*read.replay,
                                [&ticks](int32_t tick, const auto&, const auto&) {
                                    if (tick >= 0) ++ticks;
                                });
    if (ticks > read.replay->ticks()) std::abort();
    return 0;
}
