// PNG decoding through libpng's reading interface, strip cutting and the mask-colour rule.
#include "platform/picture.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

namespace quindle {

namespace {
// Refuse pictures whose decoded size would be absurd for a 640 x 480 game (a damaged or hostile
// header must not make us allocate gigabytes).
constexpr uint64_t maxPicturePixels = 8192ULL * 8192ULL;
// Rows are decoded as B, G, R, A bytes, which read as 0xAARRGGBB words only on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little);

// Everything the libpng callbacks and the reading frame share. Plain data only: libpng leaves
// by longjmp, which would skip any destructor.
struct PngReading {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[160];
    // Gives the final pixel buffer once the header is known, or null when it cannot be had.
    uint32_t* (*allocate)(void* owner, uint32_t width, uint32_t height, bool hasAlpha);
    void* owner;
};

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    auto* reading = static_cast<PngReading*>(png_get_error_ptr(png));
    std::snprintf(reading->message, sizeof reading->message, "%s", message ? message : "?");
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}  // ancillary damage is dropped, as libpng does

void pngReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (reading->size - reading->at < count) png_error(png, "the file ends inside the picture");
    std::memcpy(out, reading->data + reading->at, count);
    reading->at += count;
}

// Decodes every row straight into the buffer allocate() gives, as 8-bit B, G, R, A of the
// stored sample values: palettes and grey expanded, transparency chunks turned into alpha,
// 16-bit samples rounded, and no gamma or colour-space chunk ever applied. Opaque pictures get
// alpha 255. False with reading.message set on any failure. No C++ object lives in this frame
// (libpng's longjmp comes back here).
bool readPngRows(PngReading& reading) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, pngFailed, pngWarned);
    if (!png) {
        std::snprintf(reading.message, sizeof reading.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(reading.message, sizeof reading.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reading, pngReadBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (static_cast<uint64_t>(width) * height > maxPicturePixels) {
        char why[80];
        std::snprintf(why, sizeof why, "picture size %ux%u is out of range",
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        png_error(png, why);
    }
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);  // rounds to nearest; strip_16 would truncate
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const bool hasAlpha = hasTrns || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unexpected row layout");
    uint32_t* pixels = reading.allocate(reading.owner, width, height, hasAlpha);
    if (!pixels) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * width),
                         nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct PictureTarget {
    Picture* picture;
    bool hasAlpha;
};

uint32_t* allocatePixels(void* owner, uint32_t width, uint32_t height, bool hasAlpha) {
    auto* target = static_cast<PictureTarget*>(owner);
    try {
        target->picture->width = static_cast<int>(width);
        target->picture->height = static_cast<int>(height);
        target->picture->argb.resize(static_cast<size_t>(width) * height);
    } catch (...) {
        return nullptr;
    }
    target->hasAlpha = hasAlpha;
    return target->picture->argb.data();
}

}  // namespace

std::optional<Picture> decodePng(const std::vector<uint8_t>& bytes, MaskColour mask,
                                 std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a readable PNG (not a PNG file)";
        return std::nullopt;
    }
    Picture picture;
    PictureTarget target{&picture, false};
    PngReading reading{bytes.data(), bytes.size(), 0, {}, allocatePixels, &target};
    if (!readPngRows(reading)) {
        error = std::string(picture.argb.empty() ? "not a readable PNG (" : "damaged PNG (") +
                reading.message + ")";
        return std::nullopt;
    }
    const uint32_t key = (static_cast<uint32_t>(mask.r & 255) << 16) |
                         (static_cast<uint32_t>(mask.g & 255) << 8) |
                         static_cast<uint32_t>(mask.b & 255);
    if (!target.hasAlpha) {
        for (uint32_t& p : picture.argb)  // opaque from the decoder; the key colour goes clear
            if ((p & 0xFFFFFFu) == key) p &= 0xFFFFFFu;
    } else {
        for (uint32_t p : picture.argb) {
            const uint32_t a = p >> 24;
            if (a != 0 && a != 255) {
                picture.partialAlpha = true;
                break;
            }
        }
    }
    picture.frames.push_back({0, 0, picture.width, picture.height});
    return picture;
}

bool cutStrip(Picture& picture, int cellWidth, int cellHeight, int firstCell, int cellCount,
              std::string& error) {
    if (cellWidth <= 0 || cellHeight <= 0 || firstCell < 0 || cellCount <= 0) {
        error = "cell size " + std::to_string(cellWidth) + "x" + std::to_string(cellHeight) +
                ", first cell " + std::to_string(firstCell) + ", count " +
                std::to_string(cellCount) + " cannot be cut";
        return false;
    }
    const int64_t across = picture.width / cellWidth;
    const int64_t down = picture.height / cellHeight;
    const int64_t needed = static_cast<int64_t>(firstCell) + cellCount;
    if (across * down < needed) {
        error = "picture " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                " holds " + std::to_string(across * down) + " whole cells of " +
                std::to_string(cellWidth) + "x" + std::to_string(cellHeight) + ", " +
                std::to_string(needed) + " needed";
        return false;
    }
    picture.frames.clear();
    for (int64_t cell = firstCell; cell < needed; ++cell) {
        picture.frames.push_back({static_cast<int>(cell % across * cellWidth),
                                  static_cast<int>(cell / across * cellHeight), cellWidth,
                                  cellHeight});
    }
    return true;
}

std::optional<Picture> loadPicture(const std::string& path, const std::string& shownName,
                                   MaskColour mask, const StripCut* cut, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path, bytes, why)) {
        error = shownName + ": cannot be read: " + why;
        return std::nullopt;
    }
    auto picture = decodePng(bytes, mask, why);
    if (!picture) {
        error = shownName + ": " + why;
        return std::nullopt;
    }
    if (cut) {
        if (!cutStrip(*picture, cut->cellWidth, cut->cellHeight, cut->firstCell, cut->cellCount,
                      why)) {
            error = shownName + ": " + why;
            return std::nullopt;
        }
    }
    picture->path = shownName;
    return picture;
}

}  // namespace quindle
