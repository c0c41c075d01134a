// The picture's place and scaling for an output size: plain arithmetic, no SDL.
#include "platform/present_layout.h"

#include <algorithm>
#include <cstdint>

namespace quindle {

// Fits a picture into an output by integer arithmetic alone and centres it. A window with room for
// a whole multiple uses that; otherwise the picture fills the output along one axis and keeps its
// shape on the other. On a full screen of 1920 x 1080, 640 x 480 becomes 1440 x 1080 at x 240,
// multiple 2, Sharp. A picture without a positive size gets the default layout.
PresentLayout presentLayout(int outputWidth, int outputHeight, bool fullScreen, int pictureWidth,
                            int pictureHeight) {
    PresentLayout layout;
    if (pictureWidth <= 0 || pictureHeight <= 0) return layout;
    const int outW = std::max(outputWidth, 1);
    const int outH = std::max(outputHeight, 1);
    const int whole = std::min(outW / pictureWidth, outH / pictureHeight);

    if (!fullScreen && whole >= 1) {
        layout.multiple = whole;
        layout.mode = ScaleMode::Whole;
        layout.width = pictureWidth * whole;
        layout.height = pictureHeight * whole;
    } else {
        // The largest area of the picture's shape, in 64 bits against outsized outputs.
        const int64_t w = outW, h = outH;
        if (w * pictureHeight > h * pictureWidth) {
            layout.height = outH;
            layout.width = static_cast<int>(h * pictureWidth / pictureHeight);
        } else {
            layout.width = outW;
            layout.height = static_cast<int>(w * pictureHeight / pictureWidth);
        }
        layout.width = std::max(layout.width, 1);
        layout.height = std::max(layout.height, 1);
        // When the output is smaller than the picture, whole is 0. The multiple stays 1, the
        // rectangle cannot equal it, and the mode becomes Sharp.
        layout.multiple = std::max(whole, 1);
        const bool exact = layout.width == pictureWidth * layout.multiple &&
                           layout.height == pictureHeight * layout.multiple;
        layout.mode = exact ? ScaleMode::Whole : ScaleMode::Sharp;
    }
    layout.x = (outW - layout.width) / 2;
    layout.y = (outH - layout.height) / 2;
    return layout;
}

}  // namespace quindle
