// Fuzz target: the PNG loader and the strip cutter. Hostile pictures must be refused with a
// reason, never crash, hang or leak.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace {

// Gives every whole chunk the CRC it should carry, so that mutated chunks reach the decoder
// instead of stopping at libpng's CRC test. True when some chunk changed.
bool fixChunkCrcs(std::vector<uint8_t>& bytes) {
    bool changed = false;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const size_t length = size_t{bytes[at]} << 24 | size_t{bytes[at + 1]} << 16 |
                              size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const auto crc =
            static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
        for (size_t i = 0; i < 4; ++i) {
            const auto b = static_cast<uint8_t>(crc >> (24 - 8 * i));
            changed |= bytes[at + 8 + length + i] != b;
            bytes[at + 8 + length + i] = b;
        }
        at += 12 + length;
    }
    return changed;
}

void check(const std::vector<uint8_t>& bytes, quindle::MaskColour mask, int cellWidth,
           int cellHeight, int cellCount) {
    std::string error;
    auto picture = quindle::decodePng(bytes, mask, error);
    if (!picture) {
        if (error.empty()) std::abort();
        return;
    }
    if (picture->argb.size() != static_cast<size_t>(picture->width) * picture->height) std::abort();
    if (quindle::cutStrip(*picture, cellWidth, cellHeight, 0, cellCount, error)) {
        for (const auto& f : picture->frames) {
            if (f.x < 0 || f.y < 0 || f.x + f.width > picture->width ||
                f.y + f.height > picture->height)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first bytes choose the mask colour and the cell size, the rest is the file.
    const quindle::MaskColour mask{data[0] & 1 ? 0 : 96, data[0] & 2 ? 255 : 0,
                                   data[0] & 4 ? 184 : 0};
    const int cellWidth = 1 + data[1] % 96;
    const int cellHeight = 1 + data[2] % 48;
    const int cellCount = 1 + data[3] % 40;
    std::vector<uint8_t> bytes(data + 4, data + size);
    check(bytes, mask, cellWidth, cellHeight, cellCount);
    if (fixChunkCrcs(bytes)) check(bytes, mask, cellWidth, cellHeight, cellCount);
    return 0;
}
