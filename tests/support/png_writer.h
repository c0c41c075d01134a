// Writes small PNG files for test fixtures (uncompressed, no library needed), so tests can make
// exactly the pictures, and the damaged files, they need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace quindle::test {

// Pixels are 0xAARRGGBB, row after row. withAlpha false writes an RGB picture (alpha ignored).
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint32_t>& argb,
                               bool withAlpha);
// The CRC-32 of PNG chunks (over type and data), for tests that rewrite a chunk.
uint32_t pngCrc(const uint8_t* data, size_t n);

}  // namespace quindle::test
