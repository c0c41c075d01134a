// Sounds as the mixer plays them: an Ogg Vorbis file decoded in full to interleaved stereo
// 16-bit samples at the mixer's rate, whatever its channel count and rate. Shared by the real and
// the headless platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quindle {

constexpr int mixerRate = 44100;

struct SoundData {
    std::string path;
    bool looping = false;
    std::vector<int16_t> pcm;  // interleaved left, right at mixerRate
    int64_t frames() const { return static_cast<int64_t>(pcm.size() / 2); }
};

// Decodes Ogg Vorbis bytes; nothing and a reason in error when they are not a playable sound.
std::optional<SoundData> decodeOgg(const std::vector<uint8_t>& bytes, std::string& error);

// The checksum an Ogg page carries (bytes 22..25, which are counted as zeros), over a whole page.
uint32_t oggPageChecksum(const uint8_t* page, size_t size);

// Reads and decodes a file (path as the system sees it, shownName as the game named it).
// Errors name the file.
std::shared_ptr<const SoundData> loadSoundFile(const std::string& path,
                                               const std::string& shownName, bool looping,
                                               std::string& error);

}  // namespace quindle
