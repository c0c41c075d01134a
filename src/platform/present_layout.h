// Where the 640 x 480 picture goes on the window or screen, and how it is scaled there.
#pragma once

namespace quindle {

enum class ScaleMode {
    // Every game pixel an exact multiple x multiple block, nearest sampling.
    Whole,
    // Nearest sampling up to the whole multiple, then linear filtering for the small rest: edges
    // stay crisp and no column is a whole screen pixel wider than its neighbour.
    Sharp,
};

struct PresentLayout {
    int x = 0, y = 0, width = 640, height = 480;  // the picture's rectangle in the output
    int multiple = 1;  // the whole multiple drawn with nearest sampling (at least 1)
    ScaleMode mode = ScaleMode::Whole;
};

// A window shows the largest whole multiple that fits, centred on black; one too small for
// even 1 x is filled as full screen is. Full screen fills the largest 4:3 area, by the whole
// multiple alone where that area is one, else sharply.
PresentLayout presentLayout(int outputWidth, int outputHeight, bool fullScreen,
                            int pictureWidth = 640, int pictureHeight = 480);

}  // namespace quindle
