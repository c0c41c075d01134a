// Ogg Vorbis decoding from memory through libvorbisfile, to stereo at the mixer's rate.
#include "platform/sound_data.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"

namespace quindle {

namespace {

// Twenty minutes of stereo: far beyond any sound of the game, and a bound on what a damaged
// file can make us allocate.
constexpr int64_t maxDecodedFrames = 20LL * 60 * 48000;

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t left = reader->bytes->size() - reader->position;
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

// Linear interpolation to the mixer's rate; our own sounds are made at that rate already.
std::vector<int16_t> resampleStereo(const std::vector<int16_t>& in, long rate) {
    const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
    const int64_t outFrames = inFrames * mixerRate / rate;
    std::vector<int16_t> out(static_cast<size_t>(outFrames) * 2);
    for (int64_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * static_cast<double>(rate) / mixerRate;
        auto j = static_cast<int64_t>(src);
        double f = src - static_cast<double>(j);
        int64_t k = std::min(j + 1, inFrames - 1);
        for (int c = 0; c < 2; ++c) {
            double a = in[static_cast<size_t>(j * 2 + c)];
            double b = in[static_cast<size_t>(k * 2 + c)];
            out[static_cast<size_t>(i * 2 + c)] = static_cast<int16_t>(a + (b - a) * f);
        }
    }
    return out;
}

// Walks the Ogg pages: a file cut short ends in a partial page, or in a whole page that does
// not close the stream. libvorbisfile plays such a file up to the cut without complaint.
const char* pageStructureFault(const std::vector<uint8_t>& bytes) {
    constexpr size_t headerSize = 27;
    constexpr uint8_t endOfStream = 4;
    size_t at = 0;
    bool ended = false;
    while (at < bytes.size()) {
        if (bytes.size() - at < headerSize) return "truncated (a page is cut short)";
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) return "damaged (not an Ogg page)";
        const size_t segments = bytes[at + 26];
        if (bytes.size() - at - headerSize < segments) return "truncated (a page is cut short)";
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + headerSize + i];
        const size_t pageSize = headerSize + segments + body;
        if (bytes.size() - at < pageSize) return "truncated (a page is cut short)";
        ended = (bytes[at + 5] & endOfStream) != 0;
        at += pageSize;
    }
    return ended ? nullptr : "truncated (the stream has no end)";
}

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
    if (const char* fault = pageStructureFault(bytes)) {
        error = fault;
        return std::nullopt;
    }
    MemoryReader reader{&bytes};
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
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> chunk(4096);
    bool failed = false;
    for (;;) {
        int section = 0;
        long got = ov_read(&file, reinterpret_cast<char*>(chunk.data()),
                           static_cast<int>(chunk.size() * sizeof(int16_t)), 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data, not the end
        if (got < 0) {
            error = vorbisReason(static_cast<int>(got));
            failed = true;
            break;
        }
        if (got == 0) break;
        vorbis_info* info = ov_info(&file, section);
        if (!info || info->channels < 1 || info->rate < 1000) {
            error = "unplayable stream parameters";
            failed = true;
            break;
        }
        if (rate != 0 && (info->rate != rate)) {
            error = "the sample rate changes inside the file";
            failed = true;
            break;
        }
        rate = info->rate;
        channels = info->channels;
        size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
        for (size_t i = 0; i + static_cast<size_t>(channels) <= samples;
             i += static_cast<size_t>(channels)) {
            sound.pcm.push_back(chunk[i]);
            sound.pcm.push_back(channels > 1 ? chunk[i + 1] : chunk[i]);
        }
        if (sound.frames() > maxDecodedFrames) {
            error = "longer than any sound the game can hold";
            failed = true;
            break;
        }
    }
    ov_clear(&file);
    if (failed) return std::nullopt;
    if (sound.pcm.empty()) {
        error = "holds no sound";
        return std::nullopt;
    }
    if (rate != mixerRate) sound.pcm = resampleStereo(sound.pcm, rate);
    return sound;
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
