// Fuzz target: the PNG loader and the strip cutter. Hostile pictures must be refused with a
// reason, never crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first bytes choose the mask colour and the cell size, the rest is the file.
    const quindle::MaskColour mask{data[0] & 1 ? 0 : 96, data[0] & 2 ? 255 : 0, data[0] & 4 ? 184 : 0};
    const int cellWidth = 1 + data[1] % 96;
    const int cellHeight = 1 + data[2] % 48;
    const int cellCount = 1 + data[3] % 40;
    const std::vector<uint8_t> bytes(data + 4, data + size);
    std::string error;
    auto picture = quindle::decodePng(bytes, mask, error);
    if (!picture) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (picture->argb.size() != static_cast<size_t>(picture->width) * picture->height) std::abort();
    if (quindle::cutStrip(*picture, cellWidth, cellHeight, 0, cellCount, error)) {
        for (const auto& f : picture->frames) {
            if (f.x < 0 || f.y < 0 || f.x + f.width > picture->width ||
                f.y + f.height > picture->height)
                std::abort();
        }
    }
    return 0;
}
