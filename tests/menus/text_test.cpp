// The small bitmap font: which cell each character draws, where, and in what drawing state.
#include "frontend/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// Draws short texts through drawText on a headless 640 x 480 screen and checks what lands in the
// draw log. Most tests call draw, which hands back one text's glyphs in drawing order; the blend
// test reads the log itself and the last test reads pixels. An x of -1 asks for a centred line.
class TextTest : public ::testing::Test {
protected:
    // Assets load once graphics are open, and the log is emptied last so that a test starts with
    // no draws in it. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(tg.platform.openGraphics(640, 480, 0, 60));
        loadAssets(tg.game);
        tg.platform.drawLog().clear();
    }

    struct Drawn {
        int x;
        ImageRef image;
        int frame;
    };

    // Checks the height of every logged call here, so callers compare only x, image and cell.
    // Clearing the log first keeps one case's glyphs out of the next.
    std::vector<Drawn> draw(const std::string& text, int x, int y = 100) {
        tg.platform.drawLog().clear();
        drawText(tg.game, text, x, y);
        std::vector<Drawn> out;
        for (const DrawCall& d : tg.platform.drawLog()) {
            EXPECT_EQ(d.y, y);
            out.push_back({d.x, d.image, d.frame});
        }
        return out;
    }

    ImageRef font() const { return tg.game.assets.menufontsmall; }

    // Each test gets a new fixture, so colour, alpha and blend mode set in one do not reach
    // another.
    TestGame tg;
};

// A line of n characters starts at 320 - 4n - 1: BACK gives 320 - 16 - 1 = 303, and 100 letters
// give -81, with no clamp at the edge.
TEST_F(TextTest, CentredLinesStartOnePixelLeftOfTheExactCentre) {
    struct Case {
        std::string text;
        int firstX;
    };
    const Case cases[] = {
        {"BACK", 303},
        {"OPTIONS", 291},
        {"AT CREDITS HOLD K AND PRESS 3", 203},
        {std::string(26, 'A'), 215},
        {std::string(100, 'A'), -81},  // wider than the screen: starts left of the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto drawn = draw(c.text, -1);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front().x, c.firstX);
    }
}

TEST_F(TextTest, BackIsDrawnCellByCellEightPixelsApart) {
    auto drawn = draw("BACK", -1);
    ASSERT_EQ(drawn.size(), 4u);
    // Letters follow the ten digits, so A is cell 10 and K is cell 20.
    const int cells[] = {11, 10, 12, 20};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i].image, font());
        EXPECT_EQ(drawn[i].frame, cells[i]);
        EXPECT_EQ(drawn[i].x, 303 + 8 * static_cast<int>(i));
    }
}

TEST_F(TextTest, SpacesLeaveGapsOfEightPixels) {
    auto drawn = draw("MUSIC      ON", 239);
    ASSERT_EQ(drawn.size(), 7u);
    const int xs[] = {239, 247, 255, 263, 271, 327, 335};  // six empty places between
    const int cells[] = {22, 30, 28, 18, 12, 24, 23};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(drawn[i].x, xs[i]);
        EXPECT_EQ(drawn[i].frame, cells[i]);
    }
}

// Codes 58 to 64 and '[' follow the letters' rule, code minus 55: 58 gives 3, and '[' gives 91 -
// 55 = 36, the full stop's cell. Code 0 sits inside the string, so the text must be read by its
// length, not up to a terminator.
TEST_F(TextTest, EveryCharacterCodeFindsItsCellOrNothing) {
    struct Case {
        int code;
        int cell;  // -1: nothing drawn; -2: the copyright picture
    };
    const Case cases[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35}, {'.', 36}, {58, 3},   {59, 4},
        {60, 5},   {61, 6},   {62, 7},   {63, 8},   {64, 9},   {'[', 36}, {169, -2},
        {' ', -1}, {'a', -1}, {'-', -1}, {'/', -1}, {92, -1},  {0, -1},   {255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A letter before and after shows that the pen advances 8 pixels either way.
        const std::string text = std::string("A") + static_cast<char>(c.code) + "B";
        auto drawn = draw(text, 40);
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn.back().x, 56);
        EXPECT_EQ(drawn.back().frame, 11);
        if (c.cell == -1) {
            EXPECT_EQ(drawn.size(), 2u);
            continue;
        }
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[1].x, 48);
        if (c.cell == -2) {
            EXPECT_EQ(drawn[1].image, tg.game.assets.copysign);
            EXPECT_EQ(drawn[1].frame, 0);
        } else {
            EXPECT_EQ(drawn[1].image, font());
            EXPECT_EQ(drawn[1].frame, c.cell);
        }
    }
}

TEST_F(TextTest, DrawsInAlphaBlendWithTheCallersTintAndLeavesMaskedBlend) {
    Platform& p = tg.platform;
    p.setDrawColour(150, 150, 150);
    p.setDrawAlpha(0.25f);
    // Masked is set first so that Alpha in the log can only come from drawText.
    p.setBlendMode(BlendMode::Masked);
    tg.platform.drawLog().clear();
    // The space ends the hex escape and logs nothing, which leaves the sign, the Q and the
    // rectangle.
    drawText(tg.game, "\xA9 Q", 10, 20);
    p.drawRect(0, 0, 1, 1);  // shows the state drawText left behind
    const auto& log = tg.platform.drawLog();
    ASSERT_EQ(log.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].blend, BlendMode::Alpha);
        EXPECT_FLOAT_EQ(log[i].alpha, 0.25f);
        EXPECT_EQ(log[i].r, 150);
        EXPECT_EQ(log[i].g, 150);
        EXPECT_EQ(log[i].b, 150);
    }
    EXPECT_EQ(log[2].blend, BlendMode::Masked);
    EXPECT_FLOAT_EQ(log[2].alpha, 0.25f);
    EXPECT_EQ(log[2].r, 150);

    // An empty text draws nothing but still ends in masked blend.
    p.setBlendMode(BlendMode::Alpha);
    tg.platform.drawLog().clear();
    drawText(tg.game, "", -1, 20);
    p.drawRect(0, 0, 1, 1);
    ASSERT_EQ(tg.platform.drawLog().size(), 1u);
    EXPECT_EQ(tg.platform.drawLog()[0].blend, BlendMode::Masked);
}

// Cells are 14 wide but the pen moves 8, so the first glyph's cell spans x 100 to 113 and the
// second's 108 to 121. Columns 100 to 107 belong to the first alone, and 122 is the first column
// past both.
TEST_F(TextTest, GlyphsReachThePictureAndOverlapWithoutHidingEachOther) {
    HeadlessPlatform& p = tg.platform;
    p.setClearColour(0, 0, 0);
    p.clearScreen();
    p.setDrawColour(255, 255, 255);
    p.setDrawAlpha(1.0f);
    drawText(tg.game, "88", 100, 200);
    // Somewhere in each 14 x 10 cell the white glyph shows, and the screen around stays black.
    auto litIn = [&](int x0, int x1) {
        int lit = 0;
        p.finishFrame();
        for (int y = 200; y < 210; ++y)
            for (int x = x0; x < x1; ++x) lit += p.backPixel(x, y) != 0 ? 1 : 0;
        return lit;
    };
    EXPECT_GT(litIn(100, 108), 0);
    EXPECT_GT(litIn(108, 122), 0);
    EXPECT_EQ(litIn(122, 140), 0);
    EXPECT_EQ(litIn(80, 100), 0);
}

}  // namespace
}  // namespace quindle::test
