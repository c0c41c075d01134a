// Frames that draw what the frame before drew, under another full-screen fade (the end of a
// round, where nothing moves beneath the fade), are blended from the picture set aside beneath
// the last fade. Each must be exactly that frame drawn on its own; a frame that changes
// beneath the fade, or leaves it out, must show the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

struct Pictures {
    ImageRef tile, sprite;
};

ImageRef picture(HeadlessPlatform& p, const std::string& name, int w, int h,
                 const std::vector<uint32_t>& argb) {
    EXPECT_TRUE(test::writeBytes(p.workDir() + "/" + name, test::encodePng(w, h, argb, true)));
    const ImageRef image = p.loadImage(name);
    EXPECT_NE(image, 0) << p.lastError();
    return image;
}

Pictures loadPictures(HeadlessPlatform& p) {
    std::vector<uint32_t> tile, sprite;
    for (uint32_t i = 0; i < 6; ++i) tile.push_back(0xFF000000u | (i + 1) * 0x203040u);
    // A picture with holes, drawn as spans of opaque pixels.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            sprite.push_back((x + y) % 3 == 0 ? 0u : 0xFF000000u | static_cast<uint32_t>(x * 8));
    return {picture(p, "tile.png", 3, 2, tile), picture(p, "sprite.png", 30, 24, sprite)};
}

// A frame as a round draws one: a clear, the tiled background, a picture on it, and the fade
// when `fade` is above 0.
void drawFrame(HeadlessPlatform& p, const Pictures& pics, int spriteX, float fade) {
    p.setClearColour(10, 20, 30);
    p.clearScreen();
    p.setBlendMode(BlendMode::Masked);
    p.setDrawColour(200, 200, 200);
    p.tileImage(pics.tile, 3, 5, 0);
    p.setDrawColour(255, 255, 255);
    p.drawImage(pics.sprite, spriteX, 40, 0);
    if (fade > 0) {
        p.setBlendMode(BlendMode::Alpha);
        p.setDrawAlpha(fade);
        p.setDrawColour(0, 0, 0);
        p.drawRect(0, 0, 640, 480);
    }
    p.presentFrame(Present::Now);
}

std::string firstDifference(const HeadlessPlatform& a, const HeadlessPlatform& b) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (a.presentedPixel(x, y) != b.presentedPixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

TEST(FadedFrames, AFadeOverAnUnchangedPictureIsThatPictureFadedAfresh) {
    HeadlessPlatform steady, fresh;
    const Pictures a = loadPictures(steady), b = loadPictures(fresh);
    struct Step {
        int spriteX;
        float fade;
        const char* what;
    };
    const Step steps[] = {
        {100, 0.0f, "no fade"},
        {100, 0.1f, "the first fade"},
        {100, 0.2f, "the same picture again under a fade"},
        {100, 0.3f, "a third time"},
        {100, 0.5f, "a fourth time"},
        {100, 0.0f, "the same picture without its fade"},
        {100, 0.6f, "the same picture fading again"},
        {101, 0.7f, "the picture moved beneath the fade"},
        {101, 0.8f, "the moved picture again"},
        {101, 0.9f, "and again"},
    };
    uint32_t before = 0;
    for (const Step& s : steps) {
        drawFrame(steady, a, s.spriteX, s.fade);
        // Every step fades the picture to another level: no frame shows the one before.
        EXPECT_NE(steady.presentedPixel(0, 0), before) << s.what;
        before = steady.presentedPixel(0, 0);
        // A frame of its own before each: no frame of this game draws what the one before drew.
        fresh.setClearColour(255, 0, 0);
        fresh.clearScreen();
        fresh.presentFrame(Present::Now);
        drawFrame(fresh, b, s.spriteX, s.fade);
        ASSERT_EQ(firstDifference(steady, fresh), "") << s.what;
    }
}

}  // namespace
}  // namespace quindle
