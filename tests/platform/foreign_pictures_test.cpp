// Pictures as other programs write them: every colour type and bit depth, interlaced or not,
// with gamma, chromaticity and ICC-profile chunks, decode to the stored sample values (16-bit
// samples rounded), keep their own transparency, and take the mask colour by stored value.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/headless.h"
#include "platform/picture.h"
#include "support/foreign_files.h"
#include "support/test_files.h"

namespace quindle {
namespace {

using test::PngRecipe;

// The 16-bit samples that tell rounding from truncation (0x0081 rounds up to 1, 0x01FF to 2,
// 0x80FF to 129), and the ends of the range.
constexpr uint16_t wideSamples[] = {0x0000, 0x0081, 0x01FF, 0x7FFF, 0x80FF,
                                    0xFE80, 0xFF7F, 0xFFFF, 0x3C3C, 0xC0DE};

uint16_t sampleAt(int bitDepth, size_t i) {
    if (bitDepth == 16) return wideSamples[i % std::size(wideSamples)];
    const unsigned top = (1u << bitDepth) - 1;
    return static_cast<uint16_t>((i * 7 + i / 5) % (top + 1));  // every value, in a mixed order
}

// The 8-bit value a stored sample stands for.
uint32_t eightBit(uint16_t v, int bitDepth) {
    if (bitDepth == 16) return static_cast<uint32_t>(std::lround(v / 257.0));
    return v * 255u / ((1u << bitDepth) - 1);
}

struct Case {
    const char* name;
    int colourType, bitDepth;
    bool interlaced;
    double gamma;
    bool colourSpace;   // cHRM and iCCP
    bool transparency;  // a tRNS chunk (palette, grey and RGB pictures)
    bool srgbIntent = false;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    const std::pair<int, std::vector<int>> kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [type, depths] : kinds)
        for (int depth : depths)
            for (int variant = 0; variant < 4; ++variant) {
                Case c{"", type, depth, variant % 2 == 1, 0, false, false};
                if (variant == 1) c.gamma = 1.0;
                if (variant == 2) c.gamma = 0.25, c.colourSpace = true;
                // Pictures without alpha also come with a transparency chunk.
                if (variant == 3)
                    c.transparency = (type & 4) == 0, c.gamma = 0.45455, c.srgbIntent = true;
                out.push_back(c);
            }
    return out;
}

struct Written {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> expected;  // 0xAARRGGBB before the mask colour
    bool hasAlpha = false;
};

Written make(const Case& c, int width, int height) {
    PngRecipe recipe;
    recipe.width = width, recipe.height = height;
    recipe.colourType = c.colourType, recipe.bitDepth = c.bitDepth;
    recipe.interlaced = c.interlaced;
    recipe.gamma = c.gamma;
    recipe.chromaticities = recipe.iccProfile = c.colourSpace;
    recipe.srgbIntent = c.srgbIntent;
    const int channels = test::pngChannels(c.colourType);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels * static_cast<size_t>(channels); ++i)
        recipe.samples.push_back(sampleAt(c.bitDepth, i));
    if (c.colourType == 3) {
        for (unsigned e = 0; e < (1u << c.bitDepth); ++e)
            recipe.palette.insert(recipe.palette.end(),
                                {static_cast<uint8_t>(e * 37 + 5),
                                 static_cast<uint8_t>(255 - e * 11), static_cast<uint8_t>(e * 73)});
        if (c.transparency) recipe.paletteAlpha = {0, 90};  // entries 0 and 1; the rest opaque
    } else if (c.transparency) {
        recipe.transparentColour = true;
        for (int k = 0; k < 3; ++k)
            recipe.transparent[k] =
                recipe.samples[static_cast<size_t>((c.colourType == 0 ? 0 : k))];
    }
    Written w;
    w.bytes = test::writePng(recipe);
    w.hasAlpha = (c.colourType & 4) != 0 || c.transparency;
    for (size_t p = 0; p < pixels; ++p) {
        const uint16_t* s = &recipe.samples[p * static_cast<size_t>(channels)];
        uint32_t r, g, b, a = 255;
        if (c.colourType == 3) {
            r = recipe.palette[3 * s[0]], g = recipe.palette[3 * s[0] + 1],
            b = recipe.palette[3 * s[0] + 2];
            if (s[0] < recipe.paletteAlpha.size()) a = recipe.paletteAlpha[s[0]];
        } else if ((c.colourType & 2) == 0) {
            r = g = b = eightBit(s[0], c.bitDepth);
            if (c.colourType == 4) a = eightBit(s[1], c.bitDepth);
            if (c.transparency && s[0] == recipe.transparent[0]) a = 0;
        } else {
            r = eightBit(s[0], c.bitDepth), g = eightBit(s[1], c.bitDepth),
            b = eightBit(s[2], c.bitDepth);
            if (c.colourType == 6) a = eightBit(s[3], c.bitDepth);
            if (c.transparency && s[0] == recipe.transparent[0] && s[1] == recipe.transparent[1] &&
                s[2] == recipe.transparent[2])
                a = 0;
        }
        w.expected.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    return w;
}

std::string describe(const Case& c) {
    return "colour type " + std::to_string(c.colourType) + ", " + std::to_string(c.bitDepth) +
           " bits" + (c.interlaced ? ", interlaced" : "") +
           (c.gamma != 0 ? ", gamma " + std::to_string(c.gamma) : "") +
           (c.colourSpace ? ", cHRM and iCCP" : "") + (c.srgbIntent ? ", sRGB" : "") +
           (c.transparency ? ", tRNS" : "");
}

std::string hex(uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

TEST(ForeignPictures, EveryColourTypeAndDepthDecodesToTheStoredValues) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(describe(c));
        const Written w = make(c, 13, 9);  // not a multiple of 8: every interlace pass is ragged
        ASSERT_FALSE(w.bytes.empty());
        // The chunks really are in the file.
        const std::string text(w.bytes.begin(), w.bytes.end());
        for (const char* chunk : {"iCCP", "cHRM"})
            EXPECT_EQ(text.find(chunk) != std::string::npos, c.colourSpace) << chunk;
        EXPECT_EQ(text.find("sRGB") != std::string::npos, c.srgbIntent);
        EXPECT_EQ(text.find("gAMA") != std::string::npos, c.gamma != 0);
        // A mask colour no stored pixel has leaves every pixel as it was.
        std::string error;
        const auto picture = decodePng(w.bytes, MaskColour{1, 2, 3}, error);
        ASSERT_TRUE(picture) << error;
        ASSERT_EQ(picture->width, 13);
        ASSERT_EQ(picture->height, 9);
        int wrong = 0;
        for (size_t i = 0; i < w.expected.size(); ++i)
            if (picture->argb[i] != w.expected[i] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << i << ": " << hex(picture->argb[i]) << ", stored "
                              << hex(w.expected[i]);

        // The mask colour: exactly the pixels of that stored colour go transparent, and only in
        // pictures without transparency of their own.
        const uint32_t key = w.expected[4] & 0xFFFFFF;
        const auto masked = decodePng(
            w.bytes, MaskColour{int(key >> 16), int(key >> 8 & 255), int(key & 255)}, error);
        ASSERT_TRUE(masked) << error;
        int keyed = 0;
        for (size_t i = 0; i < w.expected.size(); ++i) {
            uint32_t want = w.expected[i];
            if (!w.hasAlpha && (want & 0xFFFFFF) == key) want &= 0xFFFFFF, ++keyed;
            EXPECT_EQ(hex(masked->argb[i]), hex(want)) << "pixel " << i;
        }
        if (!w.hasAlpha) {
            EXPECT_GE(keyed, 1);
        }
    }
}

TEST(ForeignPictures, ColoursWithAGammaChunkAreKeyedByTheirStoredValue) {
    // The bags' purple and a dark blue, stored with gamma chunks that a colour-managing reader
    // would turn into other colours.
    for (double gamma : {1.0, 0.25, 0.7}) {
        SCOPED_TRACE(gamma);
        PngRecipe recipe;
        recipe.width = 2, recipe.height = 1, recipe.gamma = gamma;
        recipe.samples = {96, 0, 184, 10, 20, 30};
        std::string error;
        const auto picture = decodePng(test::writePng(recipe), MaskColour{96, 0, 184}, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(hex(picture->argb[0]), "006000B8");
        EXPECT_EQ(hex(picture->argb[1]), "FF0A141E");
    }
}

TEST(ForeignPictures, AnyCompressionLevelAndStripCutting) {
    HeadlessPlatform p;
    for (int level : {0, 1, 9}) {
        SCOPED_TRACE(level);
        PngRecipe recipe;
        recipe.width = 12, recipe.height = 4, recipe.colourType = 2, recipe.bitDepth = 16;
        recipe.interlaced = true, recipe.compression = level;
        for (size_t i = 0; i < 12 * 4 * 3; ++i) recipe.samples.push_back(sampleAt(16, i));
        const auto bytes = test::writePng(recipe);
        ASSERT_TRUE(test::writeBytes(p.workDir() + "/strip.png", bytes));
        p.setMaskColour(1, 2, 3);
        EXPECT_NE(p.loadImageStrip("strip.png", 4, 2, 1, 5), 0) << p.lastError();
        EXPECT_EQ(p.loadImageStrip("strip.png", 4, 2, 1, 6), 0);  // six cells there, seven asked
    }
}

TEST(ForeignPictures, DamagedFilesAreRefusedWithAReason) {
    PngRecipe recipe;
    recipe.width = 8, recipe.height = 8, recipe.colourType = 6;
    for (size_t i = 0; i < 8 * 8 * 4; ++i) recipe.samples.push_back(sampleAt(8, i));
    const auto good = test::writePng(recipe);
    std::string error;
    ASSERT_TRUE(decodePng(good, {}, error)) << error;
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto flipped = good;  // a byte of the image data changed: its chunk's CRC fails
    flipped[flipped.size() - 20] ^= 0x40;
    const Bad bad[] = {
        {"cut in the image data", {good.begin(), good.end() - 30}},
        {"cut before the end chunk", {good.begin(), good.end() - 12}},
        {"a failed CRC", flipped},
        {"only the signature", {good.begin(), good.begin() + 8}},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(decodePng(b.bytes, {}, error)) << b.name;
        EXPECT_NE(error.find("PNG"), std::string::npos) << b.name << ": " << error;
    }
}

}  // namespace
}  // namespace quindle
