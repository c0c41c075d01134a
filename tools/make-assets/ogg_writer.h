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

// Any number of channels (in Vorbis order) at any rate, encoded whole into memory; empty, with
// the reason in error, when the encoder refused. The stream's serial number is fixed by the
// caller, so the bytes are the same on every run.
std::vector<uint8_t> encodeOgg(const std::vector<std::vector<float>>& channels, int rate,
                               uint32_t serial, float quality, std::string& error);

// The game's own sounds, mono or stereo at sampleRate, into a file.
bool writeOgg(const std::string& path, const Sound& sound, uint32_t serial, float quality,
              std::string& error);

}  // namespace quindle::assets
