// Pixels drawn by the shared drawing code on the headless platform: blend modes with tint and
// opacity, the mask-colour rule, strips, clipping and tiling.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "support/png_writer.h"

namespace quindle {
namespace {

// Draws small generated pictures and rectangles, then compares single pixels of the back buffer
// with colours worked out by hand or by mixRgb. The fixture writes each picture as a PNG into the
// platform's work directory and loads it from there. Blend mode, opacity, draw colour, mask colour
// and viewport stay set until changed, so the order of the setters matters within a test.
// finishFrame comes before each read of the back buffer. The backdrop has three different channel
// values, so swapped channels show up.
constexpr uint32_t backdrop = 0x204060;

struct Drawing : ::testing::Test {
    HeadlessPlatform p;

    // Takes w * h pixels row by row, alpha in the top byte. That alpha reaches the file only when
    // withAlpha is set; without it the mask colour decides what is transparent. A failed write or
    // load is reported but does not stop the test, because a fatal assertion cannot be used in a
    // function that returns a value.
    ImageRef picture(const std::string& name, int w, int h, const std::vector<uint32_t>& argb,
                     bool withAlpha = false) {
        EXPECT_TRUE(
            test::writeBytes(p.workDir() + "/" + name, test::encodePng(w, h, argb, withAlpha)));
        ImageRef image = p.loadImage(name);
        EXPECT_NE(image, 0) << p.lastError();
        return image;
    }
    void clearTo(uint32_t rgb) {
        p.setClearColour(rgb >> 16, (rgb >> 8) & 255, rgb & 255);
        p.clearScreen();
    }
};

// Channels within a few steps of each other (the software renderer rounds its blends down).
::testing::AssertionResult near(uint32_t got, uint32_t want, int tolerance = 2) {
    // Compares blue, green and red in turn; the top byte is ignored.
    for (int s = 0; s <= 16; s += 8) {
        int d = static_cast<int>((got >> s) & 255) - static_cast<int>((want >> s) & 255);
        if (std::abs(d) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "got 0x%06X, want 0x%06X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Blends each channel on its own and rounds to the nearest step. Source 0xC86432 over the backdrop
// at 0.6 gives red 200 * 0.6 + 32 * 0.4 = 132.8, so 133, and 0x855644 in all. With dst 0 it simply
// scales src, which is how a grey tint is worked out below.
uint32_t mixRgb(uint32_t src, uint32_t dst, double a) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        double v = ((src >> s) & 255) * a + ((dst >> s) & 255) * (1 - a);
        out |= static_cast<uint32_t>(v + 0.5) << s;
    }
    return out;
}

TEST_F(Drawing, BlendModesWithTintAndOpacity) {
    const uint32_t source = 0xC86432;  // 200, 100, 50
    ImageRef opaque = picture("opaque.png", 4, 4, std::vector<uint32_t>(16, 0xFF000000 | source));
    ImageRef halfAlpha =
        picture("half.png", 4, 4, std::vector<uint32_t>(16, 0x80000000 | source), true);
    struct Case {
        const char* what;
        ImageRef image;  // 0: drawRect in the draw colour
        BlendMode blend;
        float alpha;
        uint32_t tint;
        uint32_t want;
    };
    // A tint multiplies each channel by tint / 255. 0x80FF00 turns 200, 100, 50 into 100, 100, 0,
    // which is 0x646400. Masked mode ignores opacity and draws a half-transparent pixel in full,
    // while Alpha mode multiplies the pixel's own alpha by the opacity: 128 / 255 * 0.5 is about
    // 0.25.
    const Case cases[] = {
        {"masked, white", opaque, BlendMode::Masked, 1, 0xFFFFFF, source},
        {"masked ignores opacity", opaque, BlendMode::Masked, 0.3f, 0xFFFFFF, source},
        {"masked, tinted", opaque, BlendMode::Masked, 1, 0x80FF00, 0x646400},
        {"alpha 0.6", opaque, BlendMode::Alpha, 0.6f, 0xFFFFFF, mixRgb(source, backdrop, 0.6)},
        {"alpha 0.5, tinted", opaque, BlendMode::Alpha, 0.5f, 0x80FF00,
         mixRgb(0x646400, backdrop, 0.5)},
        {"alpha clamped above 1", opaque, BlendMode::Alpha, 4, 0xFFFFFF, source},
        {"alpha clamped below 0", opaque, BlendMode::Alpha, -4, 0xFFFFFF, backdrop},
        {"pixel alpha times opacity", halfAlpha, BlendMode::Alpha, 0.5f, 0xFFFFFF,
         mixRgb(source, backdrop, 128 / 255.0 * 0.5)},
        {"masked draws partial alpha opaque", halfAlpha, BlendMode::Masked, 1, 0xFFFFFF, source},
        {"rect, masked", 0, BlendMode::Masked, 0.5f, 0x10C0F0, 0x10C0F0},
        {"rect, alpha 0.25", 0, BlendMode::Alpha, 0.25f, 0xF0F0F0,
         mixRgb(0xF0F0F0, backdrop, 0.25)},
    };
    for (const Case& c : cases) {
        // The back buffer and the draw state carry over from the case before, so both are set
        // afresh here.
        clearTo(backdrop);
        p.setBlendMode(c.blend);
        p.setDrawAlpha(c.alpha);
        p.setDrawColour(c.tint >> 16, (c.tint >> 8) & 255, c.tint & 255);
        if (c.image)
            p.drawImage(c.image, 100, 50, 0);
        else
            p.drawRect(100, 50, 4, 4);
        p.finishFrame();
        EXPECT_TRUE(near(p.backPixel(101, 51), c.want)) << c.what;
        // The picture covers columns 100 to 103, so 104 is the first one beyond it.
        EXPECT_EQ(p.backPixel(104, 51), backdrop) << c.what << ": nothing beyond the picture";
    }
}

TEST_F(Drawing, AFadeThroughManyOpacitiesAndTintsStaysExact) {
    const uint32_t source = 0xF0A050;
    ImageRef image = picture("fade.png", 2, 2, std::vector<uint32_t>(4, 0xFF000000 | source));
    p.setBlendMode(BlendMode::Alpha);
    for (int round = 0; round < 2; ++round) {  // the second round finds some states again
        for (int step = 0; step <= 100; ++step) {
            clearTo(backdrop);
            const float alpha = static_cast<float>(step) / 100.0f;
            // Grey goes from 155 to 255 as opacity goes from 0 to 1, so every step has its own
            // pair of tint and opacity. The last step must give the source colour unchanged.
            const int grey = 155 + step;
            p.setDrawAlpha(alpha);
            p.setDrawColour(grey, grey, grey);
            p.drawImage(image, 7, 7, 0);
            const uint32_t tinted = mixRgb(source, 0, grey / 255.0);
            // Tint and opacity each round down once: a step more than a single blend.
            p.finishFrame();
            ASSERT_TRUE(near(p.backPixel(8, 8), mixRgb(tinted, backdrop, alpha), 3))
                << "step " << step << " round " << round;
        }
    }
}

TEST_F(Drawing, MaskColourMakesPixelsTransparentOnlyInPicturesWithoutAlpha) {
    const uint32_t key = 0xFF00FF;
    p.setMaskColour(255, 0, 255);
    // Left pixel the mask colour, right pixel one step off it.
    ImageRef rgb = picture("rgb.png", 2, 1, {0xFF000000 | key, 0xFF000000 | 0xFE00FF});
    // The same key colour with full alpha stays visible here, and a pixel that is not the key
    // vanishes through its zero alpha.
    ImageRef rgba = picture("rgba.png", 2, 1, {0xFF000000 | key, 0x00123456}, true);
    for (BlendMode blend : {BlendMode::Masked, BlendMode::Alpha}) {
        const int mode = static_cast<int>(blend);
        clearTo(backdrop);
        p.setBlendMode(blend);
        p.drawImage(rgb, 10, 10, 0);
        p.drawImage(rgba, 10, 20, 0);
        p.finishFrame();
        EXPECT_EQ(p.backPixel(10, 10), backdrop) << mode;
        EXPECT_EQ(p.backPixel(11, 10), 0xFE00FFu) << mode;
        EXPECT_EQ(p.backPixel(10, 20), key) << mode << ": its own alpha says opaque";
        EXPECT_EQ(p.backPixel(11, 20), backdrop) << mode << ": its own alpha says transparent";
    }
    // The mask colour applies to pictures loaded after it is set.
    p.setMaskColour(0, 0, 0);
    // With black as the key, the magenta pixel is now drawn and the black one is left out.
    ImageRef later = picture("rgb2.png", 2, 1, {0xFF000000 | key, 0xFF000000});
    clearTo(backdrop);
    p.setBlendMode(BlendMode::Masked);
    p.drawImage(later, 0, 0, 0);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(0, 0), key);
    EXPECT_EQ(p.backPixel(1, 0), backdrop);
}

TEST_F(Drawing, StripsAreCutLeftToRightThenTopToBottom) {
    // 7 x 4 pixels of 2 x 2 cells: three whole cells across, two down; cell n is colour n.
    std::vector<uint32_t> px(7 * 4);
    // The cell number is (y / 2) * 3 + x / 2 + 1, so pixel (3, 2) belongs to cell 5. Column 6 is
    // too narrow for a cell and gets 99, a colour that would show up if the cutter used it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            px[static_cast<size_t>(y * 7 + x)] =
                0xFF000000 | static_cast<uint32_t>(x < 6 ? (y / 2) * 3 + x / 2 + 1 : 99);
    ASSERT_TRUE(test::writeBytes(p.workDir() + "/strip.png", test::encodePng(7, 4, px, false)));
    // Starts at cell index 1 and takes five cells, so frame 0 has colour 2 and frame 4 has colour
    // 6.
    ImageRef strip = p.loadImageStrip("strip.png", 2, 2, 1, 5);
    ASSERT_NE(strip, 0) << p.lastError();
    clearTo(0);
    // Frames are drawn ten pixels apart, which leaves a gap beside each for the width check. Frame
    // 5 is one past the end on purpose.
    for (int frame = 0; frame < 6; ++frame) p.drawImage(strip, frame * 10, 0, frame);
    for (int frame = 0; frame < 5; ++frame) {
        p.finishFrame();
        EXPECT_EQ(p.backPixel(frame * 10, 0), static_cast<uint32_t>(frame + 2)) << frame;
        EXPECT_EQ(p.backPixel(frame * 10 + 1, 1), static_cast<uint32_t>(frame + 2)) << frame;
        EXPECT_EQ(p.backPixel(frame * 10 + 2, 0), 0u) << frame << ": one cell wide";
    }
    EXPECT_EQ(p.backPixel(50, 0), 0u) << "frame 5 does not exist: nothing drawn";
    // A negative frame and image 0 are both ignored rather than failing.
    p.drawImage(strip, 60, 0, -1);
    p.drawImage(0, 60, 0, 0);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(60, 0), 0u);

    // Cells 2 to 6 would be needed, but the last whole cell has index 5. The load returns 0 and
    // the error names the file.
    EXPECT_EQ(p.loadImageStrip("strip.png", 2, 2, 2, 5), 0) << "7 cells asked of 6";
    EXPECT_NE(p.lastError().find("strip.png"), std::string::npos) << p.lastError();
    // Six cells from index 0 use up the picture exactly, so this is the largest request that
    // loads.
    EXPECT_NE(p.loadImageStrip("strip.png", 2, 2, 0, 6), 0);
    // A cell width of zero is refused.
    EXPECT_EQ(p.loadImageStrip("strip.png", 0, 2, 0, 1), 0);
}

TEST_F(Drawing, ViewportClipsEveryDrawButNotTheClear) {
    ImageRef white = picture("white.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    clearTo(0);
    // Covers columns 10 to 14 and rows 20 to 23. The pixels read below are inside its corners and
    // just outside each of its four sides.
    p.setViewport(10, 20, 5, 4);
    p.setDrawColour(255, 0, 0);
    p.drawRect(0, 0, 640, 480);
    p.setDrawColour(255, 255, 255);
    p.drawImage(white, 12, 22, 0);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(10, 20), 0xFF0000u);
    EXPECT_EQ(p.backPixel(14, 23), 0xFFFFFFu);
    EXPECT_EQ(p.backPixel(9, 20), 0u);
    EXPECT_EQ(p.backPixel(15, 22), 0u);
    EXPECT_EQ(p.backPixel(12, 24), 0u);
    EXPECT_EQ(p.backPixel(12, 19), 0u);

    // The viewport keeps the screen's origin: drawing at (0, 0) is not moved into it.
    p.setViewport(0, 0, 4, 4);
    // Eight pixels from -6 reach only to 1, so (2, 2) stays black although the viewport includes
    // it.
    p.drawImage(white, -6, -6, 0);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(p.backPixel(2, 2), 0u);

    p.setViewport(700, 0, 100, 100);  // off the screen: draws nothing
    p.drawRect(0, 0, 640, 480);
    // A viewport of zero width draws nothing either, even at its own corner (5, 5).
    p.setViewport(5, 5, 0, 10);
    p.drawRect(0, 0, 640, 480);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(5, 5), 0u);

    p.setViewport(600, 460, 100, 100);  // partly off: clipped to the screen
    p.drawRect(0, 0, 640, 480);
    // What is left of the viewport is columns 600 to 639 and rows 460 to 479.
    p.finishFrame();
    EXPECT_EQ(p.backPixel(639, 479), 0xFFFFFFu);
    EXPECT_EQ(p.backPixel(599, 479), 0u);

    p.setViewport(200, 200, 10, 10);
    clearTo(0x00FF00);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(0, 0), 0x00FF00u) << "the clear fills the whole back buffer";
}

TEST_F(Drawing, TilesCoverTheViewportFromAnyOffset) {
    // 3 x 2 tile with six distinct pixels.
    std::vector<uint32_t> px;
    // Six greys from 0x101010 to 0x606060. None is 0, so a 0 read back means that no tile was
    // drawn there.
    for (uint32_t i = 0; i < 6; ++i) px.push_back(0xFF000000 | (i + 1) * 0x101010);
    ImageRef tile = picture("tile.png", 3, 2, px);
    // The extreme offsets would overflow an int as soon as a screen position or tile size is added
    // or subtracted.
    const std::pair<int, int> offsets[] = {
        {0, 0},
        {-1, -1},
        {2, 1},
        {INT_MAX, INT_MIN},
        {INT_MIN, INT_MAX},
        {INT_MAX - 1, INT_MAX},
        {INT_MIN + 1, INT_MIN},
        {1000000007, -999999999},
    };
    // Works in 64 bits for that reason, and adds the tile size after the first remainder because %
    // keeps the sign of a negative number. Offset (2, 1) at screen (0, 0) gives column 1, row 1,
    // which is px[4], or 0x505050.
    auto expected = [&](int64_t sx, int64_t sy, int64_t x, int64_t y) {
        int64_t cx = ((sx - x) % 3 + 3) % 3, cy = ((sy - y) % 2 + 2) % 2;
        return px[static_cast<size_t>(cy * 3 + cx)] & 0xFFFFFF;
    };
    for (auto [x, y] : offsets) {
        clearTo(0);
        // The pass before left the small viewport set, so the full screen is restored first.
        p.setViewport(0, 0, 640, 480);
        p.tileImage(tile, x, y, 0);
        p.finishFrame();
        for (auto [sx, sy] : {std::pair{0, 0}, {1, 0}, {2, 1}, {639, 479}, {320, 241}, {5, 7}})
            ASSERT_EQ(p.backPixel(sx, sy), expected(sx, sy, x, y))
                << "offset " << x << "," << y << " at " << sx << "," << sy;
        // Only the viewport is covered.
        clearTo(0);
        // The tiling stays tied to the screen's origin, so the expected pixel still comes from
        // screen positions, not from positions within the viewport.
        p.setViewport(101, 50, 7, 3);
        p.tileImage(tile, x, y, 0);
        p.finishFrame();
        EXPECT_EQ(p.backPixel(101, 50), expected(101, 50, x, y));
        EXPECT_EQ(p.backPixel(107, 52), expected(107, 52, x, y));
        EXPECT_EQ(p.backPixel(100, 50), 0u);
        EXPECT_EQ(p.backPixel(108, 52), 0u);
        EXPECT_EQ(p.backPixel(101, 53), 0u);
    }
    p.setViewport(0, 0, 640, 480);
    clearTo(0);
    p.tileImage(tile, 0, 0, 1);  // a frame the image does not have
    p.finishFrame();
    EXPECT_EQ(p.backPixel(0, 0), 0u);
}

TEST_F(Drawing, FarAwayImagesAndRectanglesDrawNothing) {
    ImageRef white = picture("white.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    clearTo(0);
    // Besides the int limits, -8 and 640 are the nearest columns at which an 8-pixel picture is
    // wholly off the screen.
    for (auto [x, y] : {std::pair{INT_MAX, 0},
                        {INT_MIN, 0},
                        {0, INT_MAX},
                        {INT_MAX - 3, INT_MIN},
                        {-8, 0},
                        {640, 0}}) {
        p.drawImage(white, x, y, 0);
        p.drawRect(x, y, 8, 8);
        // Position plus size passes INT_MAX for several of these, so the far edge cannot be worked
        // out in an int. From INT_MIN the rectangle ends at -1, short of the screen.
        p.drawRect(x, y, INT_MAX, INT_MAX);
    }
    p.drawRect(0, 0, -5, 10);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(0, 0), 0xFFFFFFu) << "the huge rectangle from (-8, 0) covers it";
    clearTo(0);
    p.drawRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // Only the picture's top left pixel lands on the screen.
    p.drawImage(white, 639, 479, 0);
    p.finishFrame();
    EXPECT_EQ(p.backPixel(0, 0), 0u);
    EXPECT_EQ(p.backPixel(639, 479), 0xFFFFFFu);
}

TEST_F(Drawing, PresentShowsTheBackBufferAndTheLogRecordsTheState) {
    ImageRef white = picture("white.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    clearTo(0x010203);
    EXPECT_EQ(p.presentedPixel(0, 0), 0u);
    p.presentFrame(Present::Now);
    EXPECT_EQ(p.presentedPixel(0, 0), 0x010203u);
    clearTo(0);
    EXPECT_EQ(p.presentedPixel(0, 0), 0x010203u) << "drawing does not touch the shown frame";
    // Saving and loading both take names relative to the work directory, so the shot can be loaded
    // again by the same name.
    ASSERT_TRUE(p.savePresentedPng("shot.png"));
    EXPECT_NE(p.loadImage("shot.png"), 0);

    // Empties the log of the clears so far. The single entry found below also shows that the
    // setters are not logged as draws; their values are recorded with the draw itself.
    p.clearLogs();
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(0.6f);
    p.setDrawColour(1, 2, 3);
    p.setViewport(4, 5, 6, 7);
    p.drawImage(white, 9, 8, 0);
    ASSERT_EQ(p.drawLog().size(), 1u);
    const DrawCall& c = p.drawLog()[0];
    EXPECT_EQ(c.op, DrawCall::Image);
    EXPECT_EQ(c.image, white);
    EXPECT_EQ(c.x, 9);
    EXPECT_EQ(c.y, 8);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 8);
    EXPECT_EQ(c.frame, 0);
    EXPECT_EQ(c.blend, BlendMode::Alpha);
    EXPECT_FLOAT_EQ(c.alpha, 0.6f);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height}),
              (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(p.imagePath(white), "white.png");
}

TEST(DrawingDepth, SixteenBitsQuantiseThePicture) {
    HeadlessPlatform p;
    p.openGraphics(640, 480, 16, 60);
    p.setClearColour(0x13, 0x57, 0x9B);
    p.clearScreen();
    p.presentFrame(Present::Now);
    // Only the top 5, 6 and 5 bits of red, green and blue survive.
    const uint32_t got = p.presentedPixel(0, 0);
    // 0x13, 0x57 and 0x9B all have low bits that 16-bit colour drops. The checks compare just the
    // kept bits, 2, 21 and 19, and leave open how the low ones are filled in.
    EXPECT_NE(got, 0x13579Bu);
    EXPECT_EQ((got >> 16) >> 3, 0x13u >> 3);
    EXPECT_EQ(((got >> 8) & 255) >> 2, 0x57u >> 2);
    EXPECT_EQ((got & 255) >> 3, 0x9Bu >> 3);
    p.finishFrame();
    // The back buffer reads the same as the shown frame, so tests at this depth must expect
    // reduced colours from both.
    EXPECT_EQ(p.backPixel(0, 0), got);
}

}  // namespace
}  // namespace quindle
