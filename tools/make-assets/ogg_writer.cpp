// Ogg Vorbis output with libvorbisenc: the ordinary analysis loop, one page stream per file.
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace quindle::assets {

std::vector<uint8_t> encodeOgg(const std::vector<std::vector<float>>& channels, int rate,
                               uint32_t serial, float quality, std::string& error) {
    const int count = static_cast<int>(channels.size());
    // The first channel sets the length for all of them: the copy loop below reads this many
    // samples from every channel, so none may be shorter.
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    vorbis_info info;
    vorbis_info_init(&info);
    // The count is tested first, so an empty channel list never reaches the encoder. The info
    // structure must be cleared even after a failed setup.
    if (count < 1 || vorbis_encode_init_vbr(&info, count, rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the encoder refused the settings";
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // Dropping the top bit keeps the value within a non-negative int; two serials that differ only
    // in that bit become the same.
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7fffffffu));

    std::vector<uint8_t> out;
    ogg_page page;
    ogg_packet packet;
    // A page only points into the stream's own buffers, which later calls reuse, so its bytes are
    // copied out at once.
    const auto take = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    {
        ogg_packet header, commentHeader, codeHeader;
        // Vorbis needs its three headers in this order ahead of any audio. Flushing afterwards
        // closes the page, so that the first audio packet starts on a fresh one.
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        while (ogg_stream_flush(&stream, &page) != 0) take(page);
    }

    constexpr size_t chunk = 4096;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Once everything is consumed n becomes 0, which is the end signal. 10000 frames go in as
        // 4096, 4096 and 1808, followed by a pass with 0.
        const size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (int c = 0; c < count; ++c)
                for (size_t i = 0; i < n; ++i)
                    buffer[c][i] = channels[static_cast<size_t>(c)][done + i];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // One chunk may complete no block or several, since the encoder chooses its own block
        // sizes; hence the loop rather than a single call.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    take(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // If the end was signalled but no page marked as last came out above, the remainder is
        // flushed here and the loop is made to stop.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) take(page);
            ended = true;
        }
    }

    // Cleared in reverse order of setup: the block refers to the dsp state and that to info, so
    // info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeOgg(const std::string& path, const Sound& sound, uint32_t serial, float quality,
              std::string& error) {
    const int channels = static_cast<int>(sound.channels.size());
    if (channels < 1 || channels > 2 || sound.frames() == 0) {
        error = "nothing to encode";
        return false;
    }
    // Encoding finishes before the file is opened, so a refusal leaves an existing file untouched.
    const std::vector<uint8_t> bytes = encodeOgg(sound.channels, sampleRate, serial, quality, error);
    if (bytes.empty()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot create the file";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose writes out what is still buffered and can fail by itself, for instance on a full
    // disk, so its result counts as well. It runs even after a short write.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) error = "write error";
    return written && closed;
}

}  // namespace quindle::assets
