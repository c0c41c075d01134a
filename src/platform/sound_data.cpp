// Ogg Vorbis decoding from memory through libvorbisfile: any channel count mixed to stereo, any
// rate converted to the mixer's.
#include "platform/sound_data.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/file_io.h"
#include "platform/resampler.h"

namespace quindle {

namespace {

// Twenty minutes of stereo at the mixer's rate: far beyond any sound of the game, and a bound
// on what a damaged file can make us allocate, counted after rate conversion (a file claiming a
// very low rate grows by the same factor).
constexpr int64_t maxDecodedFrames = 20LL * 60 * mixerRate;

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
    size_t end = 0;  // the decoder sees bytes up to here only
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t left = reader->end - reader->position;
    size_t items = std::min(count, left / size);
    std::memcpy(out, reader->bytes->data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

std::string vorbisReason(int code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not Ogg Vorbis data";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        case OV_EBADLINK:
            return "damaged stream";
        case OV_EINVAL:
            return "invalid stream";
        default:
            return "undecodable (code " + std::to_string(code) + ")";
    }
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, over the page with
// its checksum field read as zeros.
constexpr std::array<uint32_t, 256> oggCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}();

struct PageWalk {
    const char* fault = nullptr;
    size_t streamBytes = 0;    // the pages, without anything after the last one
    int64_t lastGranule = -1;  // frames up to the end of the last page, where it says
};

// Walks the Ogg pages the way a careful player reads them. Bytes after the last page (an
// appended tag, padding) are left out, and a last page without the end-of-stream flag simply
// ends the sound; a page cut short, a packet left open at the end or a failed checksum is
// damage. libvorbisfile would skip a page that fails its checksum and play on with a gap.
PageWalk walkPages(const std::vector<uint8_t>& bytes) {
    constexpr size_t headerSize = 27;
    constexpr const char* cutShort = "truncated (a page is cut short)";
    PageWalk walk;
    size_t at = 0;
    bool packetOpen = false;
    while (at < bytes.size()) {
        const size_t left = bytes.size() - at;
        if (std::memcmp(&bytes[at], "OggS", std::min<size_t>(4, left)) != 0) {
            // Not a page: the rest is ignored, unless it hides more pages.
            static constexpr char capture[] = "OggS";
            if (std::search(bytes.begin() + static_cast<long>(at), bytes.end(), capture,
                            capture + 4) != bytes.end()) {
                walk.fault = "damaged (bytes between pages)";
                return walk;
            }
            break;
        }
        if (left < headerSize) {
            walk.fault = cutShort;
            return walk;
        }
        const size_t segments = bytes[at + 26];
        if (left - headerSize < segments) {
            walk.fault = cutShort;
            return walk;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + headerSize + i];
        const size_t pageSize = headerSize + segments + body;
        if (left < pageSize) {
            walk.fault = cutShort;
            return walk;
        }
        uint32_t stored = 0;
        for (int i = 3; i >= 0; --i) stored = stored << 8 | bytes[at + 22 + static_cast<size_t>(i)];
        if (oggPageChecksum(&bytes[at], pageSize) != stored) {
            walk.fault = "damaged (a page fails its checksum)";
            return walk;
        }
        if (segments > 0) packetOpen = bytes[at + headerSize + segments - 1] == 255;
        uint64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | bytes[at + 6 + static_cast<size_t>(i)];
        if (static_cast<int64_t>(granule) >= 0) walk.lastGranule = static_cast<int64_t>(granule);
        at += pageSize;
    }
    if (packetOpen) {
        walk.fault = "truncated (the last packet is cut short)";
        return walk;
    }
    walk.streamBytes = at;
    return walk;
}

// Left and right gains of each channel, by the channel order Vorbis defines for one to eight
// channels. Centres go to both sides at -3 dB, rear and side channels to their own side at -3 dB,
// the low-frequency channel is left out (it carries nothing a stereo mix needs), and each side's
// gains add up to 1, so the mix can never exceed the loudest input. Beyond eight channels the
// order is the encoder's own: every channel goes to both sides equally.
std::vector<std::pair<float, float>> stereoGains(int channels) {
    constexpr float h = 0.70710678f;
    using G = std::pair<float, float>;
    const G left{1, 0}, right{0, 1}, centre{h, h}, leftBack{h, 0}, rightBack{0, h}, none{0, 0};
    std::vector<G> gains;
    switch (channels) {
        case 1:
            return {{1, 1}};
        case 2:
            return {left, right};
        case 3:
            gains = {left, centre, right};
            break;
        case 4:
            gains = {left, right, leftBack, rightBack};
            break;
        case 5:
            gains = {left, centre, right, leftBack, rightBack};
            break;
        case 6:
            gains = {left, centre, right, leftBack, rightBack, none};
            break;
        case 7:
            gains = {left, centre, right, leftBack, rightBack, centre, none};
            break;
        case 8:
            gains = {left, centre, right, leftBack, rightBack, leftBack, rightBack, none};
            break;
        default:
            gains.assign(static_cast<size_t>(channels), G{1, 1});
            break;
    }
    float sumLeft = 0, sumRight = 0;
    for (const G& g : gains) sumLeft += g.first, sumRight += g.second;
    for (G& g : gains) g.first /= sumLeft, g.second /= sumRight;
    return gains;
}

// A decoded sample to 16 bits exactly as libvorbisfile's own ov_read does it: scaled by 32768,
// clamped, rounded to nearest with ties to even (a damaged stream's NaN becomes -32768, as
// there).
inline int16_t toSample(float v) {
    constexpr float roundingBias = 12582912.0f;  // 1.5 * 2^23: adding it rounds to even
    float x = v * 32768.f;
    x = x > -32768.f ? (x < 32767.f ? x : 32767.f) : -32768.f;
    return static_cast<int16_t>((x + roundingBias) - roundingBias);
}

// Where decoded frames go: stereo floats at the file's rate when they are to be converted,
// otherwise straight into the sound's final samples. Grows by doubling from the length the last
// page gives.
struct StereoTarget {
    std::vector<int16_t>* pcm = nullptr;   // final samples, at the mixer's rate
    std::vector<float>* floats = nullptr;  // or stereo at the file's rate, to be converted
    int64_t frames = 0;
    void reserveFrames(int64_t more) {
        const int64_t need = (frames + more) * 2;
        if (pcm && static_cast<int64_t>(pcm->size()) < need)
            pcm->resize(static_cast<size_t>(std::max(need, static_cast<int64_t>(pcm->size()) * 2)));
        if (floats && static_cast<int64_t>(floats->size()) < need)
            floats->resize(
                static_cast<size_t>(std::max(need, static_cast<int64_t>(floats->size()) * 2)));
    }
    // One block of the decoder's output, room already reserved: mono and stereo as they are,
    // more channels mixed down by the gains.
    void append(float* const* channelData, int channels, size_t n,
                const std::vector<std::pair<float, float>>& gains) {
        const size_t base = static_cast<size_t>(frames) * 2;
        if (channels <= 2) {
            const float* l = channelData[0];
            const float* r = channelData[channels - 1];
            int16_t* out = pcm ? pcm->data() + base : nullptr;
            if (out && channels == 1) {
                for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = toSample(l[i]);
            } else if (out) {
                for (size_t i = 0; i < n; ++i)
                    out[2 * i] = toSample(l[i]), out[2 * i + 1] = toSample(r[i]);
            } else {
                float* f = floats->data() + base;
                for (size_t i = 0; i < n; ++i) f[2 * i] = l[i], f[2 * i + 1] = r[i];
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                float left = 0, right = 0;
                for (int c = 0; c < channels; ++c) {
                    const float v = channelData[c][i];
                    left += v * gains[static_cast<size_t>(c)].first;
                    right += v * gains[static_cast<size_t>(c)].second;
                }
                if (pcm) {
                    (*pcm)[base + 2 * i] = toSample(left);
                    (*pcm)[base + 2 * i + 1] = toSample(right);
                } else {
                    (*floats)[base + 2 * i] = left;
                    (*floats)[base + 2 * i + 1] = right;
                }
            }
        }
        frames += static_cast<int64_t>(n);
    }
};

}  // namespace

std::optional<SoundData> decodeOgg(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg file";
        return std::nullopt;
    }
    const PageWalk walk = walkPages(bytes);
    if (walk.fault) {
        error = walk.fault;
        return std::nullopt;
    }
    MemoryReader reader{&bytes, 0, walk.streamBytes};
    // Opened as a stream, without seeking: the game decodes every sound front to back, and the
    // seekable open of libvorbisfile leaks memory on some damaged files.
    ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    int opened = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
    if (opened != 0) {  // the bytes stay ours; nothing to clear
        error = vorbisReason(opened);
        return std::nullopt;
    }
    SoundData sound;
    std::vector<float> atFileRate;
    StereoTarget target;
    long rate = 0;
    int gainsFor = 0;
    std::vector<std::pair<float, float>> gains;
    bool failed = false;
    for (;;) {
        float** channelData = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &channelData, 4096, &section);
        if (got == OV_HOLE) continue;  // a gap in the data, not the end
        if (got < 0) {
            error = vorbisReason(static_cast<int>(got));
            failed = true;
            break;
        }
        if (got == 0) break;
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 1000000) {
            error = "unplayable stream parameters";
            failed = true;
            break;
        }
        if (rate == 0) {
            rate = info->rate;
            if (rate == mixerRate)
                target.pcm = &sound.pcm;
            else
                target.floats = &atFileRate;
            // The last page's position gives the length; a hostile one is held to what so many
            // bytes could carry (256 frames a byte is far beyond any real stream).
            const int64_t expected =
                std::min({walk.lastGranule, maxDecodedFrames * rate / mixerRate,
                          static_cast<int64_t>(walk.streamBytes) * 256});
            target.reserveFrames(std::max<int64_t>(expected, got));
        } else if (info->rate != rate) {
            error = "the sample rate changes inside the file";
            failed = true;
            break;
        }
        if (resampledFrames(target.frames + got, rate, mixerRate) > maxDecodedFrames) {
            error = "longer than any sound the game can hold";
            failed = true;
            break;
        }
        target.reserveFrames(got);
        if (info->channels > 2 && gainsFor != info->channels)
            gains = stereoGains(info->channels), gainsFor = info->channels;
        target.append(channelData, info->channels, static_cast<size_t>(got), gains);
    }
    ov_clear(&file);
    if (failed) return std::nullopt;
    if (target.frames == 0) {
        error = "holds no sound";
        return std::nullopt;
    }
    if (target.pcm) {
        sound.pcm.resize(static_cast<size_t>(target.frames) * 2);
    } else {
        const int64_t outFrames = resampledFrames(target.frames, rate, mixerRate);
        std::vector<float> converted(static_cast<size_t>(outFrames) * 2);
        resample(atFileRate.data(), target.frames, 2, rate, converted.data(), mixerRate);
        atFileRate = {};
        sound.pcm.resize(converted.size());
        for (size_t i = 0; i < converted.size(); ++i) sound.pcm[i] = toSample(converted[i]);
    }
    return sound;
}

uint32_t oggPageChecksum(const uint8_t* page, size_t size) {
    uint32_t crc = 0;
    const auto feed = [&crc](uint8_t byte) {
        crc = (crc << 8) ^ oggCrcTable[((crc >> 24) ^ byte) & 0xFF];
    };
    for (size_t i = 0; i < size; ++i) feed(i >= 22 && i < 26 ? uint8_t{0} : page[i]);
    return crc;
}

std::shared_ptr<const SoundData> loadSoundFile(const std::string& path,
                                               const std::string& shownName, bool looping,
                                               std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path, bytes, why)) {
        error = shownName + ": cannot be read: " + why;
        return nullptr;
    }
    auto sound = decodeOgg(bytes, why);
    if (!sound) {
        error = shownName + ": " + why;
        return nullptr;
    }
    sound->path = shownName;
    sound->looping = looping;
    return std::make_shared<const SoundData>(std::move(*sound));
}

}  // namespace quindle
