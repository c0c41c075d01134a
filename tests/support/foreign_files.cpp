// Writers of foreign pictures and sounds: libpng's writing interface and libvorbisenc.
#include "support/foreign_files.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <numbers>

#include "make-assets/ogg_writer.h"

// libvorbisenc 1.3.7 loses one block of 2848 bytes in vorbis_encode_setup_init for six channels
// at 44.1 and 48 kHz, even when set up and cleared with nothing between: the encoder's own leak,
// which LeakSanitizer (in the sanitizer build) is told to pass over. Only the tests encode.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_encode_setup_init\n"; }

namespace quindle::test {

namespace {

// libpng hands over the file in pieces, in order, and each is added to the vector that
// writePngRows registered with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// A vector has nothing to flush, but the function must exist: given a null one, libpng falls back
// on its own, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// A profile libpng accepts: the 128-byte header with the D50 illuminant and an empty tag table.
std::vector<uint8_t> minimalProfile(bool grey) {
    // 128 bytes of header and a four-byte tag count, which stays 0.
    std::vector<uint8_t> p(132, 0);
    const auto put = [&p](size_t at, const char* four) {
        for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(four[i]);
    };
    // ICC numbers are big-endian: the length 132 becomes 00 00 00 84.
    const auto put32 = [&p](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(0, 132);
    put32(8, 0x02100000);  // version 2.1
    put(12, "mntr");
    // The profile's colour space has to match the picture, as libpng refuses an RGB profile on a
    // grey picture and the reverse.
    put(16, grey ? "GRAY" : "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    // Fixed point with 16 fraction bits: 0xF6D6 / 65536 is about 0.9642, 0x00010000 is 1 and
    // 0xD32D / 65536 about 0.8249.
    put32(68, 0x0000F6D6), put32(72, 0x00010000), put32(76, 0x0000D32D);  // D50
    return p;
}

// All of libpng's work in a frame that holds no C++ object: its errors come back by longjmp.
bool writePngRows(const PngRecipe& recipe, std::vector<uint8_t>* out, png_bytep* rows,
                  const uint8_t* profile, size_t profileSize) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below jumps back here with a non-zero value, so this one branch
    // does the cleaning up. info is set before setjmp and not changed afterwards, so it is still
    // valid then.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_compression_level(png, recipe.compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width),
                 static_cast<png_uint_32>(recipe.height), recipe.bitDepth, recipe.colourType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (recipe.srgbIntent) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (recipe.gamma != 0) png_set_gAMA(png, info, recipe.gamma);
    // The pairs are x and y of white, red, green and blue, in that order.
    if (recipe.chromaticities) png_set_cHRM(png, info, 0.3, 0.3, 0.6, 0.3, 0.3, 0.55, 0.15, 0.1);
    if (profile)
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, profile,
                     static_cast<png_uint_32>(profileSize));
    if (recipe.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[256];
        const int count = static_cast<int>(recipe.palette.size() / 3);
        // Only the copying stops at 256 entries; count goes on to libpng whole. A palette of 771
        // bytes gives 257, which libpng refuses, and the result is false.
        for (int i = 0; i < count && i < 256; ++i) {
            entries[i].red = recipe.palette[static_cast<size_t>(3 * i)];
            entries[i].green = recipe.palette[static_cast<size_t>(3 * i + 1)];
            entries[i].blue = recipe.palette[static_cast<size_t>(3 * i + 2)];
        }
        png_set_PLTE(png, info, entries, count);
        if (!recipe.paletteAlpha.empty())
            png_set_tRNS(png, info, recipe.paletteAlpha.data(),
                         static_cast<int>(recipe.paletteAlpha.size()), nullptr);
    } else if (recipe.transparentColour) {
        png_color_16 colour{};
        // The first value serves as grey and as red, since libpng uses only the fields that fit
        // the colour type.
        colour.gray = recipe.transparent[0];
        colour.red = recipe.transparent[0];
        colour.green = recipe.transparent[1];
        colour.blue = recipe.transparent[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Takes the full rows even for an interlaced picture; libpng picks out the Adam7 passes
    // itself.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int pngChannels(int colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        // Grey (0) and palette (3, one index per pixel) both end here. So does an unknown type,
        // which libpng then refuses at the header.
        default:
            return 1;
    }
}

std::vector<uint8_t> writePng(const PngRecipe& recipe) {
    const int channels = pngChannels(recipe.colourType);
    const size_t perRow = static_cast<size_t>(recipe.width) * static_cast<size_t>(channels);
    // Rounded up to whole bytes: five grey pixels at 2 bits are 10 bits, and (10 + 7) / 8 gives 2.
    const size_t rowBytes = (perRow * static_cast<size_t>(recipe.bitDepth) + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * static_cast<size_t>(recipe.height), 0);
    for (int y = 0; y < recipe.height; ++y) {
        uint8_t* row = &packed[static_cast<size_t>(y) * rowBytes];
        for (size_t i = 0; i < perRow; ++i) {
            // at() throws when the recipe has too few samples, instead of reading past the end.
            const uint16_t v = recipe.samples.at(static_cast<size_t>(y) * perRow + i);
            if (recipe.bitDepth == 16) {
                // PNG stores 16-bit samples with the high byte first.
                row[2 * i] = static_cast<uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(v);
            } else if (recipe.bitDepth == 8) {
                row[i] = static_cast<uint8_t>(v);
            } else {  // packed from the most significant bits
                // At 2 bits, sample 5 starts at bit 10: byte 1, shift 8 - 2 - 2 = 4. Depths 1, 2
                // and 4 divide 8, so no sample crosses a byte. The OR relies on packed starting as
                // zeros and on each value fitting its depth.
                const size_t bit = i * static_cast<size_t>(recipe.bitDepth);
                const int shift = 8 - recipe.bitDepth - static_cast<int>(bit % 8);
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v << shift));
            }
        }
    }
    // The pointers lead into packed, which must not be resized until writePngRows has returned.
    std::vector<png_bytep> rows(static_cast<size_t>(recipe.height));
    for (int y = 0; y < recipe.height; ++y)
        rows[static_cast<size_t>(y)] = &packed[static_cast<size_t>(y) * rowBytes];
    // Bit 2 of the colour type means colour, so types 0 and 4 get the grey profile and 2, 3 and 6
    // the RGB one.
    const std::vector<uint8_t> profile =
        recipe.iccProfile ? minimalProfile((recipe.colourType & 2) == 0) : std::vector<uint8_t>{};
    std::vector<uint8_t> out;
    // After a failure out may already hold part of a file, so an empty vector is returned in its
    // place.
    if (!writePngRows(recipe, &out, rows.data(), profile.empty() ? nullptr : profile.data(),
                      profile.size()))
        return {};
    return out;
}

std::vector<uint8_t> writeOgg(const std::vector<std::vector<float>>& channels, int rate,
                              float quality) {
    // The text is not passed on; callers can tell a refusal only by the empty result.
    std::string error;
    return assets::encodeOgg(channels, rate, 0x5157, quality, error);
}

std::vector<float> tone(double hertz, int rate, size_t frames, float amplitude) {
    std::vector<float> out(frames);
    // The phase is worked out in double from the frame number, so no rounding error builds up over
    // a long tone. 441 Hz at a rate of 44100 repeats every 100 frames and peaks at frame 25.
    for (size_t i = 0; i < frames; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hertz *
                                                         static_cast<double>(i) / rate));
    return out;
}

}  // namespace quindle::test
