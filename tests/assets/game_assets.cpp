// Reading the game's pictures back through the headless platform, frame by frame.
#include "game_assets.h"

#include <fstream>

namespace quindle::test {

namespace {

// The two backdrops differ in every colour channel. A pixel that shows each of them in turn is
// see-through, while a solid pixel that happens to be 0x123456 shows that colour over both and
// still counts as drawn.
constexpr uint32_t backdropA = 0x123456;
constexpr uint32_t backdropB = 0xFEDCBA;

uint32_t bigEndian(const unsigned char* b) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more cannot overflow a
    // signed int. Bytes 00 00 02 80 give 640.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

}  // namespace

PngHeader readPngHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 29 bytes reach the end of the IHDR data: 8 of signature, 4 of length, 4 of type, 13 of
    // fields. A shorter file fails the read and returns before valid is set.
    unsigned char b[29] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngHeader h;
    if (!in || !std::equal(signature, signature + 8, b) || bigEndian(b + 8) != 13 ||
        std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR")
        return h;
    h.valid = true;
    h.width = static_cast<int>(bigEndian(b + 16));
    h.height = static_cast<int>(bigEndian(b + 20));
    h.bitDepth = b[24];
    h.colourType = b[25];
    return h;
}

std::vector<DrawnFrame> drawFrames(const PictureEntry& entry, int maskR, int maskG, int maskB,
                                   std::string& error) {
    const std::string path = std::string("Graphics/") + entry.name + ".png";
    const PngHeader header = readPngHeader(gamePath(path));
    // A cellWidth of 0 means one whole picture, so its size comes from the header.
    const int w = entry.cellWidth ? entry.cellWidth : header.width;
    const int h = entry.cellWidth ? entry.cellHeight : header.height;
    // Pixels are read back from the screen, so a frame larger than 640 by 480 would lose its
    // edges.
    if (!header.valid || w > 640 || h > 480) {
        error = path + ": not a PNG the screen can hold";
        return {};
    }
    HeadlessOptions options;
    options.assetDir = QUINDLE_GAME_DIR;
    options.logDraws = false;
    HeadlessPlatform p(options);
    p.setMaskColour(maskR, maskG, maskB);
    const ImageRef image =
        entry.cellWidth ? p.loadImageStrip(path, entry.cellWidth, entry.cellHeight, 0, entry.cells)
                        : p.loadImage(path);
    if (image == 0) {
        error = p.lastError();
        return {};
    }
    p.setBlendMode(BlendMode::Masked);
    std::vector<DrawnFrame> frames;
    for (int f = 0; f < entry.cells; ++f) {
        DrawnFrame drawn;
        drawn.width = w;
        drawn.height = h;
        drawn.rgb.resize(size_t(w) * h);
        // The order matters: the first pass stores what it sees over backdropA, and the second
        // compares that with backdropB. See-through pixels become ~0u, which no 24-bit colour can
        // equal.
        for (uint32_t backdrop : {backdropA, backdropB}) {
            p.setClearColour(backdrop >> 16, (backdrop >> 8) & 255, backdrop & 255);
            p.clearScreen();
            p.drawImage(image, 0, 0, f);
            // Reading the presented frame is one read-back, not one a pixel.
            p.presentFrame(Present::Now);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint32_t& out = drawn.rgb[size_t(y) * w + x];
                    const uint32_t got = p.presentedPixel(x, y);
                    if (backdrop == backdropA)
                        out = got;
                    else
                        out = (out == backdropA && got == backdropB) ? ~0u : got;
                }
            }
        }
        frames.push_back(std::move(drawn));
    }
    return frames;
}

// Recovers the colours that masking hides. A pixel of colour 1, 2, 3 vanishes in the first drawing
// but shows in the second, whose mask is 4, 5, 6. One that is see-through in both stays ~0u.
std::vector<DrawnFrame> rawFrames(const PictureEntry& entry, std::string& error) {
    std::vector<DrawnFrame> first = drawFrames(entry, 1, 2, 3, error);
    const std::vector<DrawnFrame> second = drawFrames(entry, 4, 5, 6, error);
    for (size_t f = 0; f < first.size() && f < second.size(); ++f)
        for (size_t i = 0; i < first[f].rgb.size(); ++i)
            if (first[f].rgb[i] == ~0u) first[f].rgb[i] = second[f].rgb[i];
    return first;
}

}  // namespace quindle::test
