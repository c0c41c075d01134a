// The pages of an Ogg stream as its bytes stand, for tests, tools and fuzz targets that damage
// pages or seal them again. Header only, so a fuzz target needs no test library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sound_data.h"

namespace quindle::test {

struct OggPage {
    size_t at, size;  // where the page starts and how long it is, header included
};

// Each whole page from the start, for as long as the bytes hold one: the capture pattern, the
// segment table and every segment there.
inline std::vector<OggPage> oggPages(const std::vector<uint8_t>& bytes) {
    std::vector<OggPage> pages;
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0) {
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
        if (at + size > bytes.size()) break;
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}

// Gives the page the checksum of its present contents; true when that changed a byte.
inline bool sealOggPage(std::vector<uint8_t>& bytes, const OggPage& page) {
    const uint32_t crc = oggPageChecksum(&bytes[page.at], page.size);
    bool changed = false;
    for (size_t i = 0; i < 4; ++i) {
        const auto b = static_cast<uint8_t>(crc >> (8 * i));
        changed |= bytes[page.at + 22 + i] != b;
        bytes[page.at + 22 + i] = b;
    }
    return changed;
}

}  // namespace quindle::test
