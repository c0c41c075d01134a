// The present's whole-multiple copy: every picture pixel becomes a block of its own colour at
// its place in the window, nothing around the picture is touched.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/software_blits.h"

namespace quindle {
namespace {

uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST(ScaledCopy, EachPixelBecomesABlockInItsPlace) {
    struct Case {
        const char* what;
        int multiple, x, y;
    };
    const Case cases[] = {
        {"2 x from the corner (rows aligned)", 2, 0, 0},
        {"3 x from the corner", 3, 0, 0},
        {"2 x centred one pixel off the alignment", 2, 1, 3},
        {"3 x centred", 3, 5, 2},
        {"4 x", 4, 2, 1},
    };
    constexpr int w = 23, h = 7;  // not a multiple of four columns
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(picture);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(picture, x, y) = 0x010000u * static_cast<uint32_t>(x) + static_cast<uint32_t>(y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows a multiple of 16 bytes long, so a picture at x = 0 takes the streamed copy.
        const int ow = (w * c.multiple + 2 * c.x + 1 + 3) / 4 * 4,
                  oh = h * c.multiple + 2 * c.y + 1;
        SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 24, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(window);
        constexpr uint32_t untouched = 0x00ABCDEFu;
        SDL_FillRect(window, nullptr, untouched);
        copyScaled(picture, window, c.x, c.y, c.multiple);
        int wrong = 0;
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                const int px = x - c.x, py = y - c.y;
                const bool inside =
                    px >= 0 && py >= 0 && px < w * c.multiple && py < h * c.multiple;
                const uint32_t want =
                    inside ? at(picture, px / c.multiple, py / c.multiple) : untouched;
                if (at(window, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << at(window, x, y)
                                  << ", want " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(window);
    }
    SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace quindle
