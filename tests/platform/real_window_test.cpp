// The real platform in a real window: draws a known picture, presents it and waits for keys
// typed into the window. Driven by tests/scripts/real_window.sh under Xvfb, which reads the
// picture back from the X server; skipped when run on its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/sdl_platform.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

constexpr int64_t waitForKeysMs = 20000;

TEST(RealWindow, DrawsPresentsAndTakesKeys) {
    const char* depthText = std::getenv("QUINDLE_WINDOW_TEST");
    if (!depthText) GTEST_SKIP() << "run by tests/scripts/real_window.sh under Xvfb";
    const int depth = std::atoi(depthText);

    auto p = createSdlPlatform();
    ASSERT_TRUE(p);
    p->setAppTitle("Quindle window test");
    ASSERT_TRUE(p->openGraphics(640, 480, depth, 60)) << p->lastError();
    p->hidePointer();

    // A 2 x 1 picture: magenta (the mask colour) and white, drawn tinted yellow.
    const std::string picture = (std::filesystem::temp_directory_path() /
                                 ("quindle-window-" + std::to_string(depth) + ".png"))
                                    .string();
    ASSERT_TRUE(test::writeBytes(picture, test::encodePng(2, 1, {0xFFFF00FF, 0xFFFFFFFF}, false)));
    p->setMaskColour(255, 0, 255);
    ImageRef image = p->loadImage(picture);
    std::filesystem::remove(picture);
    ASSERT_NE(image, 0) << p->lastError();

    p->setClearColour(10, 20, 30);
    p->clearScreen();
    p->setDrawColour(255, 0, 0);
    p->drawRect(0, 0, 320, 240);
    p->setDrawColour(0, 255, 0);
    p->drawRect(320, 240, 320, 240);
    p->setViewport(0, 300, 640, 10);  // clips the blue bar to rows 300..309
    p->setDrawColour(0, 0, 255);
    p->drawRect(0, 250, 640, 200);
    p->setViewport(0, 0, 640, 480);
    p->setDrawColour(255, 255, 255);
    p->drawRect(100, 400, 1, 1);  // one pixel, to see the scaling
    p->setDrawColour(255, 255, 0);
    p->drawImage(image, 500, 100, 0);
    p->presentFrame(Present::Now);
    std::printf("presented\n");
    std::fflush(stdout);

    // Keys typed by the script; frames keep coming so the window stays alive.
    const int64_t until = p->millisecs() + waitForKeysMs;
    int a = 0, stop = 0;
    while (p->millisecs() < until && !(a && stop)) {
        a += p->keyHit('A');
        stop += p->keyHit(vk::FullStop);
        p->presentFrame(Present::Paced);
    }
    EXPECT_EQ(a, 1);
    EXPECT_EQ(stop, 1);
    std::printf("keys A %d, full stop %d\n", a, stop);
    std::fflush(stdout);

    // The questions' lines are separated by carriage returns; the script answers the first
    // box with Enter and the second with Esc.
    std::printf("asking\n");
    std::fflush(stdout);
    const int first = p->askYesNoCancel("Line one\rLine two\rFull screen?");
    const int second = p->askYesNoCancel("32 Bit colour depth?");
    EXPECT_EQ(first, 1) << "Enter answers Yes";
    EXPECT_EQ(second, -1) << "Esc answers Cancel";
    std::printf("answers %d %d\n", first, second);
}

}  // namespace
}  // namespace quindle
