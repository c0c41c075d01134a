// PNG decoding through libpng's simplified API, strip cutting and the mask-colour rule.
#include "platform/picture.h"

#include <png.h>

#include <bit>
#include <cstring>

#include "platform/file_io.h"

namespace quindle {

namespace {
// Refuse pictures whose decoded size would be absurd for a 640 x 480 game (a damaged or hostile
// header must not make us allocate gigabytes).
constexpr uint64_t maxPicturePixels = 8192ULL * 8192ULL;
// PNG_FORMAT_BGRA bytes read as 0xAARRGGBB words only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);
}  // namespace

std::optional<Picture> decodePng(const std::vector<uint8_t>& bytes, MaskColour mask,
                                 std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (image.width == 0 || image.height == 0 ||
        static_cast<uint64_t>(image.width) * image.height > maxPicturePixels) {
        error = "picture size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " is out of range";
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr)) {
        error = std::string("damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return std::nullopt;
    }
    png_image_free(&image);
    const uint32_t key = (static_cast<uint32_t>(mask.r & 255) << 16) |
                         (static_cast<uint32_t>(mask.g & 255) << 8) |
                         static_cast<uint32_t>(mask.b & 255);
    for (uint32_t& p : picture.argb) {
        if (!hasAlpha) {
            p = (p & 0xFFFFFFu) == key ? (p & 0xFFFFFFu) : (p | 0xFF000000u);
        } else {
            uint32_t a = p >> 24;
            if (a != 0 && a != 255) picture.partialAlpha = true;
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
