// PNG output through libpng's simplified API: no time stamp, so the same picture gives the
// same bytes.
#include "png_writer.h"

#include <png.h>

#include <cstring>

namespace quindle::assets {

bool writePng(const std::string& path, const Canvas& canvas, Rgb mask, std::string& error) {
    // Checked before anything is written, so a refused picture leaves the file at path as it was.
    const int clashes = canvas.countOpaque(mask);
    if (clashes > 0) {
        error = std::to_string(clashes) + " drawn pixels have the mask colour";
        return false;
    }
    const std::vector<uint8_t> bytes = canvas.rgbBytes(mask);
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version filled in before any
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGB;
    // The row stride is three bytes a pixel with no padding, matching rgbBytes. The 0 means no
    // conversion to 8 bits, and the null pointer means no colour map.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(),
                                            canvas.width() * 3, nullptr) != 0;
    if (!ok) error = image.message;
    png_image_free(&image);
    return ok;
}

bool writePngWithAlpha(const std::string& path, const Canvas& canvas, std::string& error) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(canvas.width()) * canvas.height() * 4);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool solid = canvas.opaque(x, y);
            // Transparent pixels all get the same colour, so whatever the canvas holds beneath
            // them cannot alter the file.
            const Rgb c = solid ? canvas.at(x, y) : Rgb{};
            // Alpha is either 0 or 255; there are no soft edges.
            bytes.insert(bytes.end(), {c.r, c.g, c.b, static_cast<uint8_t>(solid ? 255 : 0)});
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(),
                                            canvas.width() * 4, nullptr) != 0;
    // The message lives inside image, so it is copied before the structure is freed.
    if (!ok) error = image.message;
    png_image_free(&image);
    return ok;
}

}  // namespace quindle::assets
