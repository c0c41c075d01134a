// Encodes synthesised sound as Ogg Vorbis at 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle::assets {

constexpr int sampleRate = 44100;

// A sound as the synthesiser makes it: channels of float samples, -1..1.
struct Sound {
    std::vector<std::vector<float>> channels;  // 1 (mono) or 2 (left, right)
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The stream's serial number is fixed by the caller, so the file is the same on every run.
bool writeOgg(const std::string& path, const Sound& sound, uint32_t serial, float quality,
              std::string& error);

}  // namespace quindle::assets
