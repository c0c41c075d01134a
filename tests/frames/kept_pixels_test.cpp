// Frames drawn over the pixels the frame before left (only where the two frames' drawing
// differs, and the background in the play field's holes) come out the same as frames drawn
// whole, whatever is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/png_writer.h"

namespace quindle::test {
namespace {

// Pictures like the game's: a background tile, a field with holes over the whole screen, a
// smaller one with holes, a sprite with holes, an opaque block and a strip of opaque frames.
struct Scene {
    ImageRef tile, field, panel, sprite, block, strip;
};

std::vector<uint32_t> pictureWithHoles(int w, int h, uint32_t seed, int holeEvery) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Holes come in stretches, as in drawn artwork.
        bool hole = false;
        for (int x = 0; x < w; ++x) {
            if (rng() % static_cast<uint32_t>(holeEvery) == 0) hole = !hole;
            px[static_cast<size_t>(y) * w + x] =
                hole ? 0xFF00FF00u : 0xFF000000u | (rng() & 0xFFFFFFu);
        }
    }
    return px;
}

Scene loadScene(HeadlessPlatform& p) {
    const auto load = [&](const std::string& name, int w, int h, const std::vector<uint32_t>& px) {
        EXPECT_TRUE(writeBytes(p.workDir() + "/" + name, encodePng(w, h, px, false)));
        const ImageRef image = p.loadImage(name);
        EXPECT_NE(image, 0) << p.lastError();
        return image;
    };
    p.setMaskColour(0, 255, 0);
    Scene s;
    s.tile = load("tile.png", 24, 20, pictureWithHoles(24, 20, 1, 1000000));
    // Mostly solid, as the play field is: a band of holes along the top, a few patches and
    // odd stretches elsewhere.
    std::vector<uint32_t> field = pictureWithHoles(640, 480, 2, 700);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y < 50 || (x < 80 && y > 200 && y < 300) || (x > 500 && y > 420))
                field[static_cast<size_t>(y) * 640 + x] = 0xFF00FF00u;
        }
    }
    s.field = load("field.png", 640, 480, field);
    s.panel = load("panel.png", 200, 120, pictureWithHoles(200, 120, 3, 30));
    s.sprite = load("sprite.png", 45, 21, pictureWithHoles(45, 21, 4, 12));
    s.block = load("block.png", 7, 30, pictureWithHoles(7, 30, 5, 1000000));
    s.strip = p.loadImageStrip("sprite.png", 15, 21, 0, 3);
    EXPECT_NE(s.strip, 0);
    return s;
}

// One frame of random drawing, the same on both platforms: mostly the round's shape (clear,
// background, field, then things over it), now and then something else first, another place
// or clip for the field, or no clear at all.
void drawFrame(HeadlessPlatform& p, const Scene& s, std::mt19937& rng) {
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    const auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    p.setViewport(0, 0, 640, 480);
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(255, 255, 255);
    if (!chance(5)) p.clearScreen();
    if (chance(5)) p.drawImage(s.sprite, between(-50, 640), between(-30, 480), 0);
    if (chance(90)) {
        if (chance(20)) p.setDrawColour(between(0, 255), 255, between(0, 255));
        p.tileImage(s.tile, between(-30, 30), between(-30, 30), 0);
        p.setDrawColour(255, 255, 255);
    }
    if (chance(85)) {
        if (chance(10)) p.setViewport(0, 0, 640, chance(50) ? 406 : 300);
        if (chance(5)) p.setDrawColour(200, 255, 255);
        p.drawImage(chance(90) ? s.field : s.panel, 0, chance(85) ? 0 : between(-4, 4), 0);
        p.setViewport(0, 0, 640, 480);
        p.setDrawColour(255, 255, 255);
    }
    for (int n = between(0, 25); n > 0; --n) {
        const int x = between(-60, 660), y = between(-40, 500);
        switch (rng() % 9) {
            case 0:
            case 1:
            case 2:
                p.drawImage(s.sprite, x, y, 0);
                break;
            case 3:
                p.drawImage(s.block, x, y, 0);
                break;
            case 4:
                p.drawImage(s.strip, x, y, between(0, 2));
                break;
            case 5:
                p.setBlendMode(BlendMode::Alpha);
                p.setDrawAlpha(chance(50) ? 0.5f : 0.25f);
                p.drawImage(chance(50) ? s.sprite : s.block, x, y, 0);
                p.setBlendMode(BlendMode::Masked);
                p.setDrawAlpha(1.0f);
                break;
            case 6:
                p.setBlendMode(chance(50) ? BlendMode::Solid : BlendMode::Alpha);
                p.setDrawAlpha(0.4f);
                p.setDrawColour(between(0, 255), between(0, 255), between(0, 255));
                p.drawRect(x, y, between(1, 300), between(1, 200));
                p.setBlendMode(BlendMode::Masked);
                p.setDrawAlpha(1.0f);
                p.setDrawColour(255, 255, 255);
                break;
            case 7:
                p.setViewport(between(0, 600), between(0, 400), between(10, 200), between(10, 200));
                p.tileImage(s.tile, x, y, 0);
                p.setViewport(0, 0, 640, 480);
                break;
            default:
                p.setViewport(0, 0, 640, between(100, 480));
                p.drawImage(s.panel, x, y, 0);
                p.setViewport(0, 0, 640, 480);
                break;
        }
    }
}

// A round's frames change a little at a time: a scene of draws over the field, a few of them
// moved, swapped, added, dropped or drawn another way each frame, the background drifting.
struct Item {
    int kind;  // 0 sprite, 1 block, 2 strip frame, 3 translucent sprite, 4 rectangle, 5 panel
    int x, y, frame, w, h;
    float alpha;
    uint32_t colour;
};

Item randomItem(std::mt19937& rng) {
    const auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    return Item{between(0, 5),
                between(-60, 660),
                between(-40, 500),
                between(0, 2),
                between(1, 120),
                between(1, 90),
                (rng() % 2) ? 0.5f : 0.25f,
                static_cast<uint32_t>(rng() & 0xFFFFFF)};
}

void drawItem(HeadlessPlatform& p, const Scene& s, const Item& it) {
    switch (it.kind) {
        case 0:
            p.drawImage(s.sprite, it.x, it.y, 0);
            break;
        case 1:
            p.drawImage(s.block, it.x, it.y, 0);
            break;
        case 2:
            p.drawImage(s.strip, it.x, it.y, it.frame);
            break;
        case 3:
            p.setBlendMode(BlendMode::Alpha);
            p.setDrawAlpha(it.alpha);
            p.drawImage(s.sprite, it.x, it.y, 0);
            p.setBlendMode(BlendMode::Masked);
            p.setDrawAlpha(1.0f);
            break;
        case 4:
            p.setBlendMode(BlendMode::Alpha);
            p.setDrawAlpha(it.alpha);
            p.setDrawColour(it.colour >> 16, (it.colour >> 8) & 255, it.colour & 255);
            p.drawRect(it.x, it.y, it.w, it.h);
            p.setBlendMode(BlendMode::Masked);
            p.setDrawAlpha(1.0f);
            p.setDrawColour(255, 255, 255);
            break;
        default:
            p.setViewport(30, 0, 580, 300);
            p.drawImage(s.panel, it.x, it.y, 0);
            p.setViewport(0, 0, 640, 480);
            break;
    }
}

void sameFrames(HeadlessPlatform& kept, HeadlessPlatform& whole, int frame) {
    kept.presentFrame(Present::Now);
    whole.presentFrame(Present::Now);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (kept.presentedPixel(x, y) != whole.presentedPixel(x, y)) {
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
    }
    ASSERT_EQ(differing, 0) << "frame " << frame << ", first at (" << firstX << ", " << firstY
                            << ")";
}

// The same drawing on two platforms: one keeps what the frame before left where it can, the
// other forgets it before every frame and so draws each frame whole.
class KeptPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kept.openGraphics(640, 480, 0, 60));
        ASSERT_TRUE(whole.openGraphics(640, 480, 0, 60));
        a = loadScene(kept);
        b = loadScene(whole);
    }
    HeadlessPlatform kept, whole;
    Scene a{}, b{};
};

TEST_F(KeptPixels, FramesThatChangeALittleAreTheFramesDrawnWhole) {
    std::mt19937 rng(2024);
    std::vector<Item> items;
    for (int n = 0; n < 60; ++n) items.push_back(randomItem(rng));
    int fieldY = 0, fieldClip = 480;
    for (int frame = 1; frame <= 1000; ++frame) {
        const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
        for (int changes = static_cast<int>(rng() % 4); changes > 0 && !items.empty(); --changes) {
            const size_t at = rng() % items.size();
            switch (rng() % 6) {
                case 0:  // one step along one axis, as a bag moves
                    (rng() % 2 ? items[at].x : items[at].y) += rng() % 2 ? 1 : -1;
                    break;
                case 1:
                    items[at].frame = static_cast<int>(rng() % 3);
                    items[at].alpha = items[at].alpha == 0.5f ? 0.25f : 0.5f;
                    break;
                case 2:
                    items.insert(items.begin() + static_cast<ptrdiff_t>(at), randomItem(rng));
                    break;
                case 3:
                    items.erase(items.begin() + static_cast<ptrdiff_t>(at));
                    break;
                case 4:
                    if (at + 1 < items.size()) std::swap(items[at], items[at + 1]);
                    break;
                default:
                    items[at].kind = static_cast<int>(rng() % 6);
                    break;
            }
        }
        if (chance(3)) fieldY = chance(70) ? 0 : 2;
        if (chance(3)) fieldClip = chance(70) ? 480 : 406;
        const bool noField = chance(3), noBackground = chance(3), noClear = chance(2);
        const bool smallBackground = chance(3);
        // Now and then for fifty frames the field's clip leaves a strip at either side.
        const int fieldClipX = (frame / 50) % 4 == 3 ? 12 : 0;
        // A look at the pixels halfway (the rest of the frame is then drawn as it comes).
        const size_t lookAfter = chance(10) ? rng() % (items.size() + 1) : items.size() + 1;
        if (chance(2)) kept.forgetDrawnFrame();  // as after a resize
        whole.forgetDrawnFrame();
        for (HeadlessPlatform* p : {&kept, &whole}) {
            const Scene& s = p == &kept ? a : b;
            p->setBlendMode(BlendMode::Masked);
            p->setDrawAlpha(1.0f);
            p->setDrawColour(255, 255, 255);
            if (!noClear) p->clearScreen();
            if (smallBackground) p->setViewport(0, 0, 640, 400);
            if (!noBackground) p->tileImage(s.tile, -(frame % 24), frame % 20, 0);
            p->setViewport(0, 0, 640, 480);
            if (!noField) {
                p->setViewport(fieldClipX, 0, 640 - 2 * fieldClipX, fieldClip);
                p->drawImage(s.field, 0, fieldY, 0);
                p->setViewport(0, 0, 640, 480);
            }
            for (size_t k = 0; k < items.size(); ++k) {
                if (k == lookAfter) p->backPixel(320, 240);
                drawItem(*p, s, items[k]);
            }
        }
        sameFrames(kept, whole, frame);
        if (HasFatalFailure()) return;
    }
}

// The first draw of a picture, or of a picture in a new tint, goes onto the frame another way
// than the draws after it (the copy in the frame's format is made as it is drawn): the frames
// after it must still know which pixels it hides.
TEST_F(KeptPixels, APictureDrawnTheFirstTimeIsKeptLikeAnyOther) {
    // Loaded now and not drawn until the fourth frame, over the background above the field.
    ImageRef sprite = 0, block = 0;
    for (HeadlessPlatform* p : {&kept, &whole}) {
        ASSERT_TRUE(writeBytes(p->workDir() + "/new_sprite.png",
                               encodePng(30, 20, pictureWithHoles(30, 20, 9, 6), false)));
        ASSERT_TRUE(writeBytes(p->workDir() + "/new_block.png",
                               encodePng(20, 20, pictureWithHoles(20, 20, 10, 1000000), false)));
        sprite = p->loadImage("new_sprite.png");
        block = p->loadImage("new_block.png");
        ASSERT_NE(sprite, 0);
        ASSERT_NE(block, 0);
    }
    for (int frame = 1; frame <= 8; ++frame) {
        whole.forgetDrawnFrame();
        for (HeadlessPlatform* p : {&kept, &whole}) {
            const Scene& s = p == &kept ? a : b;
            p->clearScreen();
            p->tileImage(s.tile, -frame, frame, 0);
            p->drawImage(s.field, 0, 0, 0);
            p->drawImage(s.sprite, 100, 10, 0);
            if (frame >= 4) {
                p->drawImage(sprite, 300, 5, 0);
                p->drawImage(block, 400, 8, 0);
                p->setDrawColour(255, 128, 0);
                p->drawImage(s.sprite, 200, 12, 0);
                p->setDrawColour(255, 255, 255);
            }
        }
        sameFrames(kept, whole, frame);
        if (HasFatalFailure()) return;
    }
}

TEST_F(KeptPixels, FramesDrawnOverTheLastAreTheFramesDrawnWhole) {
    ASSERT_EQ(a.field, b.field);
    std::mt19937 rngA(77), rngB(77);
    for (int frame = 1; frame <= 400; ++frame) {
        whole.forgetDrawnFrame();
        drawFrame(kept, a, rngA);
        drawFrame(whole, b, rngB);
        sameFrames(kept, whole, frame);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quindle::test
