// The real platform's display on SDL's window in memory: where a frame lands after the window
// changes size between two frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/sdl_platform.h"
#include "platform/headless/sdl_test_hooks.h"

namespace quindle {
namespace {

constexpr uint32_t clearRgb = 0x0A141E, markRgb = 0x00FF00;

// A frame of one clear colour with a green square in its bottom right corner, game pixels
// 600..639 x 440..479.
void drawMarkedFrame(Platform& p) {
    p.setClearColour(10, 20, 30);
    p.clearScreen();
    p.setDrawColour(0, 255, 0);
    p.drawRect(600, 440, 40, 40);
    p.presentFrame(Present::Now);
}

// The marked frame as the window shows it, scaled by `scale` and moved by (ox, oy).
void expectMarkedFrame(const sdltest::WindowPicture& shown, double scale, int ox, int oy,
                       const char* when) {
    ASSERT_GT(shown.width, 0) << when;
    const auto at = [&](int x, int y) {
        return shown.at(ox + static_cast<int>(x * scale), oy + static_cast<int>(y * scale));
    };
    EXPECT_EQ(at(620, 460), markRgb) << when << ": the square at its scaled place";
    EXPECT_EQ(at(320, 240), clearRgb) << when << ": the middle";
    EXPECT_EQ(at(10, 10), clearRgb) << when << ": the top left";
}

TEST(SdlDisplay, TheFrameAfterAResizeOrSwitchIsShownAtTheWindowsNewSize) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    struct Case {
        const char* what;
        std::function<void(Platform&)> change;
        int width, height;  // the window's size afterwards
        double scale;       // and how the picture fills it
        int ox, oy;
    };
    const auto pressF11 = [](Platform& p) {
        ASSERT_TRUE(sdltest::pushKey("F11", "F11", true));
        ASSERT_TRUE(sdltest::pushKey("F11", "F11", false));
        p.keyHit(vk::Space);  // takes the events in
    };
    const Case cases[] = {
        {"resized to twice the size",
         [](Platform& p) {
             sdltest::resizeWindow(1280, 960);
             p.keyHit(vk::Space);
         },
         1280, 960, 2.0, 0, 0},
        {"resized wider, the picture centred",
         [](Platform& p) {
             sdltest::resizeWindow(800, 480);
             p.keyHit(vk::Space);
         },
         800, 480, 1.0, 80, 0},
        {"switched to full screen", pressF11, 1024, 768, 1.6, 0, 0},
    };
    for (const Case& c : cases) {
        auto p = createSdlPlatform();
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->openGraphics(640, 480, 0, 60)) << p->lastError();
        drawMarkedFrame(*p);
        sdltest::WindowPicture shown = sdltest::readWindow();
        ASSERT_EQ(shown.width, 640) << "the dummy display fits the window once only";
        expectMarkedFrame(shown, 1.0, 0, 0, "at 1 x");

        c.change(*p);
        drawMarkedFrame(*p);
        shown = sdltest::readWindow();
        ASSERT_EQ(shown.width, c.width) << c.what;
        ASSERT_EQ(shown.height, c.height) << c.what;
        expectMarkedFrame(shown, c.scale, c.ox, c.oy, c.what);
    }
}

}  // namespace
}  // namespace quindle
