// Where the picture goes for each window and display size, and how it is scaled there: whole
// multiples in exact blocks, or a sharp fill whose game columns differ by at most one pixel.
#include "platform/present_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quindle {
namespace {

constexpr int pictureW = 640, pictureH = 480;

// Screen pixels each game column (or row) covers when `size` output pixels show `count` game
// ones, a pixel belonging to the game column under its centre: what the eye sees of the sharp
// step, whose nearest part keeps whole blocks and whose linear rest spreads them evenly.
std::vector<int> footprints(int size, int count) {
    std::vector<int> widths(static_cast<size_t>(count), 0);
    for (int px = 0; px < size; ++px) {
        const int column =
            static_cast<int>((static_cast<int64_t>(2 * px + 1) * count) / (2 * size));
        ++widths[static_cast<size_t>(column)];
    }
    return widths;
}

int spread(const std::vector<int>& widths) {
    const auto [lo, hi] = std::minmax_element(widths.begin(), widths.end());
    return *hi - *lo;
}

struct Case {
    const char* name;
    int outW, outH;
    bool fullScreen;
    PresentLayout want;
};

TEST(PresentLayout, EachOutputSizeGetsItsRectangleAndScaling) {
    using enum ScaleMode;
    const Case cases[] = {
        // full screen: the largest 4:3 area
        {"640x480 full", 640, 480, true, {0, 0, 640, 480, 1, Whole}},
        {"1280x960 full", 1280, 960, true, {0, 0, 1280, 960, 2, Whole}},
        {"1366x768 full", 1366, 768, true, {171, 0, 1024, 768, 1, Sharp}},
        {"1920x1080 full", 1920, 1080, true, {240, 0, 1440, 1080, 2, Sharp}},
        {"2560x1440 full", 2560, 1440, true, {320, 0, 1920, 1440, 3, Whole}},
        {"3840x2160 full", 3840, 2160, true, {480, 0, 2880, 2160, 4, Sharp}},
        {"1080x1920 full", 1080, 1920, true, {0, 555, 1080, 810, 1, Sharp}},
        // a window: the largest whole multiple, centred on black
        {"640x480 window", 640, 480, false, {0, 0, 640, 480, 1, Whole}},
        {"1280x960 window", 1280, 960, false, {0, 0, 1280, 960, 2, Whole}},
        {"1366x768 window", 1366, 768, false, {363, 144, 640, 480, 1, Whole}},
        {"1400x1000 window", 1400, 1000, false, {60, 20, 1280, 960, 2, Whole}},
        {"1920x1080 window", 1920, 1080, false, {320, 60, 1280, 960, 2, Whole}},
        {"2560x1440 window", 2560, 1440, false, {320, 0, 1920, 1440, 3, Whole}},
        {"3840x2160 window", 3840, 2160, false, {640, 120, 2560, 1920, 4, Whole}},
        {"1080x1920 window", 1080, 1920, false, {220, 720, 640, 480, 1, Whole}},
        // a window dragged smaller than the picture is filled, not cut
        {"500x400 window", 500, 400, false, {0, 12, 500, 375, 1, Sharp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PresentLayout got = presentLayout(c.outW, c.outH, c.fullScreen);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(got.multiple, c.want.multiple);
        EXPECT_EQ(got.mode, c.want.mode);

        // Inside the output, centred to the pixel.
        EXPECT_GE(got.x, 0);
        EXPECT_GE(got.y, 0);
        EXPECT_LE(got.x + got.width, c.outW);
        EXPECT_LE(got.y + got.height, c.outH);
        EXPECT_LE(std::abs((c.outW - got.width) - 2 * got.x), 1);
        EXPECT_LE(std::abs((c.outH - got.height) - 2 * got.y), 1);

        if (got.mode == Whole) {
            // Every game pixel an exact multiple x multiple block.
            EXPECT_EQ(got.width, pictureW * got.multiple);
            EXPECT_EQ(got.height, pictureH * got.multiple);
            for (int w : footprints(got.width, pictureW)) ASSERT_EQ(w, got.multiple);
            for (int h : footprints(got.height, pictureH)) ASSERT_EQ(h, got.multiple);
        } else {
            // 4:3 kept, one side filling the output, and the linear rest under a whole step.
            EXPECT_TRUE(got.width == c.outW || got.height == c.outH);
            EXPECT_LE(std::abs(got.width * pictureH - got.height * pictureW), pictureW);
            EXPECT_LT(got.width, pictureW * (got.multiple + 1));
            EXPECT_LE(spread(footprints(got.width, pictureW)), 1);
            EXPECT_LE(spread(footprints(got.height, pictureH)), 1);
        }
        // The whole multiple is the largest that fits.
        EXPECT_TRUE(pictureW * (got.multiple + 1) > c.outW ||
                    pictureH * (got.multiple + 1) > c.outH);
    }
}

}  // namespace
}  // namespace quindle
