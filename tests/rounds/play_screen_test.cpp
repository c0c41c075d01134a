// The composed round frame in both layouts, the pause screen and the result screen, checked
// through the draw calls they make.
#include "frontend/play_screen.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_drawing.h"
#include "round_fixture.h"

namespace quindle::test {
namespace {

// The viewport most calls are expected under; singleField ends at y 345 and is expected for the
// field picture of the single-player layout alone. Any later call still clipped to it would fail
// the comparison.
constexpr ViewportRect fullScreen{0, 0, 640, 480};
constexpr ViewportRect singleField{0, 0, 640, 345};

// One expected draw call, written as a brace list. The viewport comes last and has a default, so a
// list can leave it out when the call is unclipped. One grey value stands for all three colour
// channels, so a tinted call could not be expressed here.
struct Drawn {
    DrawCall::Op op;
    ImageRef image;
    int frame, x, y;
    BlendMode blend;
    float alpha;
    int grey;  // r = g = b
    ViewportRect viewport = fullScreen;
};

// Besides wording failures, this text serves as the equality test between the round frame and the
// result screen. A field left out here would no longer be compared there, and alpha counts only to
// the stream's default six digits.
std::string describe(const DrawCall& d) {
    std::ostringstream s;
    s << "op " << d.op << " image " << d.image << " frame " << d.frame << " at (" << d.x << ", "
      << d.y << ") blend " << static_cast<int>(d.blend) << " alpha " << d.alpha << " colour " << d.r
      << "," << d.g << "," << d.b << " viewport " << d.viewport.x << "," << d.viewport.y << ","
      << d.viewport.width << "," << d.viewport.height;
    return s.str();
}

// Frame numbers are compared for Image calls only; for Clear, Tile and Rect the frame in the
// expected list is just a filler. Alpha gets a small tolerance because it is a float, while
// positions, colours and viewport must match exactly.
bool same(const DrawCall& d, const Drawn& e) {
    return d.op == e.op && d.image == e.image && (e.op != DrawCall::Image || d.frame == e.frame) &&
           d.x == e.x && d.y == e.y && d.blend == e.blend && std::fabs(d.alpha - e.alpha) < 1e-5f &&
           d.r == e.grey && d.g == e.grey && d.b == e.grey && d.viewport.x == e.viewport.x &&
           d.viewport.y == e.viewport.y && d.viewport.width == e.viewport.width &&
           d.viewport.height == e.viewport.height;
}

// Compares call by call in order, so it pins what is painted over what as well as where. Only the
// common length is walked, which keeps both indexes in range when one list is shorter.
void expectCalls(const std::vector<DrawCall>& log, const std::vector<Drawn>& expected) {
    const size_t n = std::min(log.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        if (!same(log[i], expected[i])) {
            ADD_FAILURE() << "draw call " << i << " differs: " << describe(log[i])
                          << "; expected image " << expected[i].image << " frame "
                          << expected[i].frame << " at (" << expected[i].x << ", " << expected[i].y
                          << ")";
            // One missing or extra call shifts all that follow, so only the first difference is
            // reported and the length check is skipped.
            return;
        }
    }
    // Reached when the shorter list matches the start of the longer one; calls missing at the end
    // or added there are caught here.
    EXPECT_EQ(log.size(), expected.size());
}

// Adds builders for expected calls to the round fixture. The asset reference is bound to the
// fixture's own game, which the base class holds and which is therefore constructed first.
class PlayScreenTest : public RoundTest {
protected:
    const AssetCatalogue& a = game.assets;

    // Defaults describe a plain picture: masked, opaque, full white and unclipped. A test then
    // spells out only what differs.
    Drawn image(ImageRef img, int frame, int x, int y, BlendMode blend = BlendMode::Masked,
                float alpha = 1.0f, ViewportRect vp = fullScreen) {
        return {DrawCall::Image, img, frame, x, y, blend, alpha, 255, vp};
    }
    // The bar is made of separate strips, two for each unit of energy, one pixel apart from x 12.
    // Energy 35 gives 70 strips, at x 12 to 81, and energy 0 gives none.
    void energyBar(std::vector<Drawn>& out, int energy, int y, int frame) {
        for (int i = 1; i <= 2 * energy; ++i) out.push_back(image(a.energy, frame, 11 + i, y));
    }
};

TEST_F(PlayScreenTest, SinglePlayerFrameInItsOrder) {
    startRound(SinglePlayer);
    PlayerState& p1 = game.player(1);
    p1.bagKind = 2;
    p1.score = 40;
    p1.level = 7;
    // The frame advances the counter before drawing, so this is drawn as 4. That is not player 1's
    // blink value, and the held bag keeps its own frame 2.
    game.round.animCounter = 3;
    game.save.backgroundOn = 1;
    game.round.backdrop.offsetX = 5;
    game.round.backdrop.offsetY = -3;
    game.round.fadeLevel = 0.5f;

    showRoundFrame(game);

    std::vector<Drawn> e;
    e.push_back({DrawCall::Clear, 0, 0, 0, 0, BlendMode::Masked, 1.0f, 0});
    // The backdrop is expected only because backgroundOn is set. It goes right after the clear,
    // shifted by the stored offsets and darkened to grey 150, so the field is painted over it.
    e.push_back({DrawCall::Tile, a.tilebag, 0, 5, -3, BlendMode::Masked, 1.0f, 150});
    // In single player the field sits 80 pixels lower than player 1's field in battle, and so do
    // the panel, bags and front picture. The next calls expect the full viewport again, so the
    // clip must be lifted straight after this one.
    e.push_back(image(a.game, 0, 0, 80, BlendMode::Masked, 1.0f, singleField));
    e.push_back(image(a.hudtext, 0, 24, 149, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 1, 572, 149, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 2, 24, 315, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 3, 572, 315, BlendMode::Alpha));
    e.push_back(image(a.menufont, 0, 584, 159, BlendMode::Alpha));
    e.push_back(image(a.menufont, 7, 594, 159, BlendMode::Alpha));
    // The score is padded to four digits, ten pixels apart: 40 becomes 0, 0, 4, 0 at x 26, 36, 46
    // and 56.
    for (int i = 1; int digit : {0, 0, 4, 0}) {
        e.push_back(image(a.menufont, digit, 16 + 10 * i++, 159, BlendMode::Alpha));
    }
    energyBar(e, 35, 328, 0);
    e.push_back(image(a.weights, 2, 554, 328, BlendMode::Alpha));
    // Handler position 16: column 3, layer 0, the floor shadow right beneath the bag.
    e.push_back(image(a.bags, 11, 158, 292, BlendMode::Alpha, 0.9f));
    e.push_back(image(a.bags, 2, 158, 292));
    e.push_back(image(a.front, 0, 260, 248, BlendMode::Alpha, 0.3f));
    e.push_back(image(a.titlesmall, 0, 201, 32, BlendMode::Alpha));
    // The fade is a black rectangle whose alpha is the fade level. It has to be the last call, or
    // whatever came after it would stay bright.
    e.push_back({DrawCall::Rect, 0, 0, 0, 0, BlendMode::Alpha, 0.5f, 0});
    expectCalls(hp.drawLog(), e);
    EXPECT_EQ(game.round.animCounter, 4);
}

TEST_F(PlayScreenTest, BattleFrameInItsOrder) {
    startRound(TwoPlayerBattle);
    PlayerState& p1 = game.player(1);
    PlayerState& p2 = game.player(2);
    p1.bagKind = 1;
    p1.score = 7;
    p1.planeProgress = 100;
    p2.position = 5;
    p2.bagKind = 4;
    // Score, energy and level of player 2 are put just outside their display ranges on purpose:
    // 12345 must show as 9999, -3 as an empty bar, and 100 must become 99.
    p2.score = 12345;
    p2.energy = -3;
    p2.level = 100;
    p2.planeProgress = 350;
    game.round.animCounter = 3;  // shown as 4: player 2's blink
    game.save.backgroundOn = 0;
    game.round.fadeLevel = 0.0f;
    // Each special cell value gets its own look: a bag kind is drawn opaque, a shadow marker and a
    // flashing cell half transparent. The cells are expected below in rising cell number, with the
    // held bag and its shadow after the player's grid.
    game.grid(1)[cellOf(0, 0, 0)] = 3;
    game.grid(1)[cellOf(1, 0, 0)] = ShadowMarkerP1;
    game.grid(1)[cellOf(3, 3, 4)] = FlashCell;
    game.grid(2)[cellOf(0, 0, 4)] = ShadowMarkerP2;
    game.grid(2)[cellOf(3, 0, 0)] = SpecialBag;

    showRoundFrame(game);

    std::vector<Drawn> e;
    e.push_back({DrawCall::Clear, 0, 0, 0, 0, BlendMode::Masked, 1.0f, 0});
    e.push_back(image(a.game, 0, 0, 0));
    e.push_back(image(a.hudtext, 0, 24, 69, BlendMode::Alpha));
    // The level caption and its digits belong to the single-player layout. Here the panel goes
    // from hudtext 0 to 2, and for player 2 from 4 to 6.
    e.push_back(image(a.hudtext, 2, 24, 235, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 3, 572, 235, BlendMode::Alpha));
    for (int i = 1; int digit : {0, 0, 0, 7})
        e.push_back(image(a.menufont, digit, 16 + 10 * i++, 79, BlendMode::Alpha));
    energyBar(e, 35, 248, 0);
    e.push_back(image(a.weights, 1, 554, 248, BlendMode::Alpha));
    e.push_back(image(a.bags, 3, 366, 140));
    e.push_back(image(a.bags, 11, 296, 140, BlendMode::Alpha, 0.6f));
    e.push_back(image(a.bags, 8, 228, 140, BlendMode::Alpha, 0.5f));
    e.push_back(image(a.bags, 11, 158, 212, BlendMode::Alpha, 0.9f));
    e.push_back(image(a.bags, 1, 158, 212));
    e.push_back(image(a.hudtext, 4, 24, 285, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 6, 24, 451, BlendMode::Alpha));
    e.push_back(image(a.hudtext, 7, 572, 451, BlendMode::Alpha));
    // Four nines come from the capped score. No energy strips follow them, because the energy was
    // raised from -3 to 0 before drawing.
    for (int i = 1; i <= 4; ++i)
        e.push_back(image(a.menufont, 9, 16 + 10 * i, 295, BlendMode::Alpha));
    e.push_back(image(a.weights, 4, 554, 464, BlendMode::Alpha));
    // A plane's x is twice its progress: 100 gives 200 and 350 gives 700, past the right edge of
    // the 640-pixel window but still drawn. Both planes come after player 1's bags and before the
    // front picture, which therefore lies over them.
    e.push_back(image(a.planes, 0, 200, 241));
    e.push_back(image(a.planes, 1, 700, 247));
    e.push_back(image(a.front, 0, 260, 168, BlendMode::Alpha, 0.3f));
    e.push_back(image(a.bags, 10, 366, 284, BlendMode::Alpha, 0.6f));
    e.push_back(image(a.bags, 6, 156, 356));
    e.push_back(image(a.bags, 10, 86, 356, BlendMode::Alpha, 0.6f));
    // Position 5 is column 0, layer 4, so the held bag hangs 4 * 18 = 72 pixels above its floor
    // shadow at y 356. It shows the blink frame because the counter has reached 4.
    e.push_back(image(a.bags, BlinkFrame, 86, 284));
    e.push_back(image(a.front, 1, 260, 384, BlendMode::Alpha, 0.3f));
    e.push_back(image(a.titlesmall, 0, 201, 7, BlendMode::Alpha));
    expectCalls(hp.drawLog(), e);

    // The panel stores the values it shows; the drawing takes each landing shadow away.
    EXPECT_EQ(p2.score, 9999);
    EXPECT_EQ(p2.energy, 0);
    EXPECT_EQ(p2.level, 99);
    EXPECT_EQ(game.grid(1)[cellOf(1, 0, 0)], EmptyCell);
    EXPECT_EQ(game.grid(2)[cellOf(0, 0, 4)], EmptyCell);
    // Only shadow markers are used up by drawing; a flashing cell must survive it, since it
    // belongs to the state of the round.
    EXPECT_EQ(game.grid(1)[cellOf(3, 3, 4)], FlashCell);
}

TEST_F(PlayScreenTest, HeldBagSitsInFrontOfTheHandlerSideRow) {
    struct Case {
        int mode, player, position, animAfterStep;
        int x, y, shadowY, frame;
    };
    // Position p means column (p - 1) / 5 and layer (p - 1) % 5. Position 13 is column 2, layer 2:
    // x is 86 + 2 * 24 = 134, the shadow lies at 220 + 2 * 24 = 268, and the bag 2 * 18 higher at
    // 232. The floor row starts at y 220 in single player, 140 for player 1 in battle and 356 for
    // player 2.
    const Case cases[] = {
        {SinglePlayer, 1, 16, 1, 158, 292, 292, 3},
        {SinglePlayer, 1, 5, 1, 86, 148, 220, 3},
        {SinglePlayer, 1, 5, 0, 86, 148, 220, BlinkFrame},
        {SinglePlayer, 1, 13, 4, 134, 232, 268, 3},
        {TwoPlayerBattle, 1, 20, 0, 158, 140, 212, BlinkFrame},
        {TwoPlayerBattle, 2, 16, 0, 158, 428, 428, 3},
        {TwoPlayerBattle, 2, 1, 4, 86, 356, 356, BlinkFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << " position " << c.position);
        startRound(c.mode);
        PlayerState& ps = game.player(c.player);
        ps.position = c.position;
        ps.bagKind = 3;
        // The counter is set one step early because the frame advances it before drawing. It wraps
        // from 8 to 0, so a wanted 0 has to start from 8.
        game.round.animCounter = c.animAfterStep == 0 ? 8 : c.animAfterStep - 1;
        showRoundFrame(game);
        std::vector<DrawCall> bags = drawsOf(a.bags);
        // With empty holds the only bag pictures are a shadow and a held bag per player, player
        // 1's pair first. The indexes below depend on that.
        ASSERT_EQ(bags.size(), c.mode == SinglePlayer ? 2u : 4u);
        const size_t first = c.player == 1 ? 0 : 2;
        const DrawCall& shadow = bags[first];
        const DrawCall& held = bags[first + 1];
        EXPECT_EQ(shadow.frame, c.player == 1 ? 11 : 10);
        EXPECT_EQ(shadow.x, c.x);
        EXPECT_EQ(shadow.y, c.shadowY);
        EXPECT_FLOAT_EQ(shadow.alpha, c.player == 1 ? 0.9f : 0.6f);
        EXPECT_EQ(held.frame, c.frame);
        EXPECT_EQ(held.x, c.x);
        EXPECT_EQ(held.y, c.y);
        EXPECT_EQ(held.blend, BlendMode::Masked);
    }
}

TEST_F(PlayScreenTest, ALandingShadowShowsForOneFrameAndAFlyingBagHidesTheHeldOne) {
    startRound(SinglePlayer);
    // A throw at layer 3 into an empty hold casts a shadow on the floor of each stack it enters.
    game.player(1).position = 19;  // column 3, layer 3
    hp.addKeyHits(vk::RightCtrl, 1);
    ticks(1);
    ASSERT_EQ(game.player(1).phase, InFlight);
    const int entry = cellOf(3, 3, 3), floor = cellOf(3, 3, 0);
    ASSERT_EQ(game.grid(1)[floor], ShadowMarkerP1);
    // Drops whatever the tick logged, so the counts below cover a single frame.
    hp.clearLogs();

    showRoundFrame(game);
    std::vector<DrawCall> bags = drawsOf(a.bags);
    ASSERT_EQ(bags.size(), 2u) << "the shadow and the flying bag; no held bag while in flight";
    EXPECT_EQ(bags[0].frame, 11);
    EXPECT_EQ(bags[0].x, 228);
    EXPECT_EQ(bags[0].y, 292);
    EXPECT_FLOAT_EQ(bags[0].alpha, 0.6f);
    EXPECT_EQ(bags[0].blend, BlendMode::Alpha);
    EXPECT_EQ(bags[1].frame, game.grid(1)[entry]);
    EXPECT_EQ(bags[1].x, 228);
    // The flying bag is three layers above the floor at 18 pixels each, which puts it 54 above its
    // shadow.
    EXPECT_EQ(bags[1].y, 292 - 54);
    EXPECT_EQ(bags[1].blend, BlendMode::Masked);
    EXPECT_EQ(game.grid(1)[floor], EmptyCell);

    // No tick runs between the two frames, so the shadow can vanish only because the first drawing
    // erased its marker from the grid.
    hp.clearLogs();
    showRoundFrame(game);
    EXPECT_EQ(drawsOf(a.bags).size(), 1u) << "the shadow is gone the frame after";
}

TEST_F(PlayScreenTest, EveryCellIsDrawnAtItsObliquePosition) {
    startRound(TwoPlayerBattle);
    // The second grid is filled one kind out of step with the first, so drawing the wrong player's
    // grid would show up as wrong frames.
    for (int n = 1; n <= gridCells; ++n) {
        game.grid(1)[n] = n % 6;
        game.grid(2)[n] = (n + 1) % 6;
    }
    game.player(1).phase = game.player(2).phase = Settle;  // no held bags
    showRoundFrame(game);
    std::vector<DrawCall> bags = drawsOf(a.bags);
    ASSERT_EQ(bags.size(), 160u);
    for (int player = 1; player <= 2; ++player) {
        // Counted in half pixels like the 2 * base below: player 2's field lies 216 pixels under
        // player 1's. Cell 1 is at (366, 140) for player 1 and (366, 356) for player 2; cell 80,
        // at row 3, column 3, layer 4, is at (228, 140) and (228, 356).
        const int base = player == 1 ? 0 : 108;
        for (int n = 1; n <= gridCells; ++n) {
            // The index holds only if all 80 cells of player 1 are drawn in number order before
            // those of player 2, so the loop checks the paint order too.
            const DrawCall& d = bags[static_cast<size_t>((player - 1) * 80 + n - 1)];
            const int r = rowOf(n), c = columnOf(n), z = layerOf(n);
            EXPECT_EQ(d.x, 366 - 70 * r + 24 * c) << n;
            EXPECT_EQ(d.y, 2 * base + 140 + 24 * c - 18 * z) << n;
            EXPECT_EQ(d.frame, game.grid(player)[n]);
        }
    }
}

// The drawing state can't be read directly, so a plain picture is drawn after each composition and
// its log entry shows the state left behind. The fade and the flashing cell are there to make the
// composition change blend and alpha first.
TEST_F(PlayScreenTest, CompositionsLeaveTheDrawingStateAsTheyFoundIt) {
    for (int mode : {SinglePlayer, TwoPlayerBattle}) {
        startRound(mode);
        game.round.fadeLevel = 0.7f;
        game.grid(1)[1] = FlashCell;
        for (int which = 0; which < 2; ++which) {
            hp.clearLogs();
            if (which == 0)
                showRoundFrame(game);
            else
                drawResultScreen(game, game.round, BannerWin, BannerLose, "AB", 95);
            hp.drawImage(a.bags, 1, 2, 0);
            const DrawCall& probe = hp.drawLog().back();
            EXPECT_EQ(probe.blend, BlendMode::Masked);
            EXPECT_FLOAT_EQ(probe.alpha, 1.0f);
            EXPECT_EQ(probe.r + probe.g + probe.b, 3 * 255);
            // A field clip left on after the single-player layout would show here as 345.
            EXPECT_EQ(probe.viewport.height, 480);
        }
    }
}

TEST_F(PlayScreenTest, TheFadeOverlay) {
    hp.setRenderPixels(true);  // the overlay is looked at
    startRound(SinglePlayer);
    game.round.fadeLevel = 0.0f;
    showRoundFrame(game);
    for (const DrawCall& d : hp.drawLog()) EXPECT_NE(d.op, DrawCall::Rect);

    // A level above 1 must act as full black and not spill over into a wrong colour.
    game.round.fadeLevel = 2.0f;
    showRoundFrame(game);
    hp.finishFrame();
    // Corners, centre and a point inside the field: the overlay has to cover the whole window,
    // beyond the clipped field.
    for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}, {200, 300}}) {
        EXPECT_EQ(hp.backPixel(x, y), 0u) << x << "," << y;
    }
}

TEST_F(PlayScreenTest, TheResultScreenIsTheBaseCompositionPlusBannersAndName) {
    startRound(SinglePlayer);
    game.round.fadeState = FadeDone;
    game.round.fadeLevel = 0.0f;
    showRoundFrame(game);
    const std::vector<DrawCall> base = hp.drawLog();
    hp.clearLogs();
    // The round frame has already advanced the counter, and the result screen draws with the value
    // it finds. The held bag therefore has the same frame in both logs, and the counter must not
    // move again.
    const int anim = game.round.animCounter;
    drawResultScreen(game, game.round, NoBanner, NoBanner, "", 0);
    // Fatal on a mismatch, because the loop below reads both logs by the same index.
    ASSERT_EQ(hp.drawLog().size(), base.size());
    for (size_t i = 0; i < base.size(); ++i)
        EXPECT_EQ(describe(hp.drawLog()[i]), describe(base[i]));
    EXPECT_EQ(game.round.animCounter, anim) << "the held bag stands still on the result screen";

    struct Case {
        int mode, b1, b2;
        std::string name;
        int nameRow;
        std::vector<std::pair<int, int>> banners;  // frame, y (all at x 222)
        std::vector<int> letters;                  // menufont cells at x 297, 312, 327
    };
    // In single player the second banner is ignored, and a name row appears only where a
    // high-score banner is given. Letters start at cell 10, so X is 10 + 23 = 33. Cell 36 is the
    // full stop; it also stands for a space and for each character not yet typed, which keeps the
    // row three places wide.
    const Case cases[] = {
        {SinglePlayer, BannerWin, BannerLose, "", 0, {{BannerWin, 170}}, {}},
        {SinglePlayer, BannerHighScore, NoBanner, "", 95, {{BannerHighScore, 170}}, {36, 36, 36}},
        {SinglePlayer, BannerHighScore, NoBanner, "X", 95, {{BannerHighScore, 170}}, {33, 36, 36}},
        {TwoPlayerBattle, BannerDraw, BannerDraw, "", 0, {{BannerDraw, 90}, {BannerDraw, 306}}, {}},
        {TwoPlayerBattle, NoBanner, BannerWin, "", 0, {{BannerWin, 306}}, {}},
        {TwoPlayerBattle,
         BannerHighScore,
         BannerGameOver,
         " AB",
         45,
         {{BannerHighScore, 90}, {BannerGameOver, 306}},
         {36, 10, 11}},
        {TwoPlayerBattle,
         BannerGameOver,
         BannerHighScore,
         "Z.Q",
         153,
         {{BannerGameOver, 90}, {BannerHighScore, 306}},
         {35, 36, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " name '" << c.name << "'");
        startRound(c.mode);
        drawResultScreen(game, game.round, c.b1, c.b2, c.name, c.nameRow);
        const std::vector<DrawCall> banners = drawsOf(a.winlose);
        ASSERT_EQ(banners.size(), c.banners.size());
        for (size_t i = 0; i < banners.size(); ++i) {
            EXPECT_EQ(banners[i].frame, c.banners[i].first);
            EXPECT_EQ(banners[i].x, 222);
            EXPECT_EQ(banners[i].y, c.banners[i].second);
            EXPECT_EQ(banners[i].blend, BlendMode::Alpha);
        }
        std::vector<DrawCall> letters;
        for (const DrawCall& d : drawsOf(a.menufont)) {
            // The panel's digits use the same font, so the name is picked out by its height: row
            // 95 gives y 222, row 45 gives 122 and row 153 gives 338.
            if (d.y == 2 * (c.nameRow + 16)) letters.push_back(d);
        }
        ASSERT_EQ(letters.size(), c.letters.size());
        for (size_t i = 0; i < letters.size(); ++i) {
            EXPECT_EQ(letters[i].frame, c.letters[i]);
            EXPECT_EQ(letters[i].x, 297 + 15 * static_cast<int>(i));
        }
    }
}

class PauseScreenTest : public PlayScreenTest {};

TEST_F(PauseScreenTest, ThePauseShowsItsFrameDipsTheMusicAndResumesOnTheFirstKeyAsked) {
    struct Case {
        std::vector<int> pending;
        int keptKey;  // still has its press afterwards, 0 for none
    };
    // All keys of a case are pressed at the same moment, so what counts is the order in which the
    // pause asks for them: H, Escape, Space, Enter. Asking uses up the press that ends the pause
    // and leaves the later ones waiting, as Space does when Escape ends it.
    const Case cases[] = {
        {{'H'}, 0},
        {{vk::Enter}, 0},
        {{vk::Escape, vk::Space}, vk::Space},
        {{vk::Space, vk::Enter}, vk::Enter},
        {{'H', vk::Escape}, vk::Escape},
    };
    for (int music : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "music " << music << " first key " << c.pending[0]);
            game.save.musicOn = music;
            startRound(SinglePlayer);
            const ChannelRef channel = game.musicChannel;
            game.round.pauseRequested = 1;
            const int64_t start = hp.now();
            // The presses are scheduled before the pause begins, since holdPause returns only once
            // one of its keys is found.
            hp.at(start + 1000, [&](HeadlessPlatform& h) {
                for (int k : c.pending) h.addKeyHits(k, 1);
            });
            showRoundFrame(game);
            holdPause(game);

            EXPECT_EQ(game.round.pauseRequested, 0);
            EXPECT_EQ(game.round.fadeLevel, 0.0f);
            EXPECT_EQ(game.round.outcome, RoundRunning);
            EXPECT_GE(hp.now() - start, 1000);
            for (int k : {int('H'), vk::Escape, vk::Space, vk::Enter}) {
                // Reading a key here also uses up its press, so nothing leaks from this check into
                // the next case.
                EXPECT_EQ(hp.keyHit(k), k == c.keptKey ? 1 : 0) << k;
            }

            // The pause frame: nothing of the round behind it.
            const auto& log = hp.drawLog();
            // Call 0 is the clear of the round frame drawn before the pause. The search starts
            // after it to find the first clear of the pause itself.
            size_t clear = 1;
            while (clear < log.size() && log[clear].op != DrawCall::Clear) ++clear;
            ASSERT_LT(clear + 2, log.size());
            EXPECT_EQ(log[clear + 1].image, a.winlose);
            EXPECT_EQ(log[clear + 1].frame, BannerPaused);
            EXPECT_EQ(log[clear + 1].x, 223);
            EXPECT_EQ(log[clear + 1].y, 232);
            EXPECT_EQ(log[clear + 1].blend, BlendMode::Alpha);
            EXPECT_EQ(log[clear + 2].image, a.titlesmall);
            EXPECT_EQ(log[clear + 2].x, 201);
            EXPECT_EQ(log[clear + 2].y, 177);
            // Runs to the end of the log, so every repeat of the pause picture is covered as well
            // as the first.
            for (size_t i = clear; i < log.size(); ++i) {
                EXPECT_TRUE(log[i].op == DrawCall::Clear || log[i].image == a.winlose ||
                            log[i].image == a.titlesmall)
                    << describe(log[i]);
            }

            const auto& presents = hp.presentLog();
            ASSERT_GE(presents.size(), 2u);
            EXPECT_EQ(presents.front().mode, Present::Now);
            for (size_t i = 1; i < presents.size(); ++i)
                EXPECT_EQ(presents[i].mode, Present::Paced);

            // Down in six steps of 50 ms, then straight back up to the round's volume.
            const std::vector<float> expected = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, -0.1f,
                                                 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
            // The volume calls are expected in full with the music setting on and off alike. From
            // 0.5, six steps of 0.1 end at -0.1, and the way back passes the same values.
            std::vector<float> volumes;
            for (const SoundCall& s : hp.soundLog()) {
                if (s.op == SoundCall::Volume) {
                    EXPECT_EQ(s.channel, channel);
                    volumes.push_back(s.value);
                }
            }
            ASSERT_EQ(volumes.size(), expected.size());
            for (size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-6);
        }
    }
}

}  // namespace
}  // namespace quindle::test
