// Whole composed frames of the title, the menus' closing fade, both round layouts, a fading and a
// paused round and the result screen, pixel for pixel, in 32-bit and 16-bit colour: the drawing
// may get faster, but no frame may change by a single pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "shell/round.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// FNV-1a over the presented picture, row after row, each pixel as its 0xRRGGBB word.
uint64_t frameSum(const HeadlessPlatform& p) {
    // The sum depends on the order of the pixels as well as their values, so two pixels that swap
    // places change it too. Unsigned 64-bit multiplication wraps round, which the hash relies on.
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t px = p.presentedPixel(x, y);
            // The word goes in byte by byte, lowest first: 0x00112233 is hashed as 0x33, 0x22,
            // 0x11, 0x00. Taking the bytes by shifting keeps the sum the same on machines of
            // either byte order.
            for (int s = 0; s < 32; s += 8) {
                h ^= (px >> s) & 255u;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

// The sums of these frames as the drawing made them before any of its shortcuts for software
// renderers that skip work (one copy for the tiled background, conversions at load, composing
// in the window); recorded then and never since. A change of the artwork or of what a screen
// draws changes them: record them again then, and say why in the commit.
const std::map<std::string, uint64_t> recorded = {
    {"battle fading out", 0x017bb2d06d1527a5ull},
    {"battle result", 0x226a5395f18b619aull},
    {"battle round", 0x1cdf60efc652922eull},
    {"battle round at depth 16", 0x6bf93172a27c7fa5ull},
    {"closing fade, 2nd frame", 0x630ca0f48bc9b40full},
    {"closing fade, 2nd frame at depth 16", 0xdc0eb99b45340e22ull},
    {"closing fade, 7th frame", 0x2df3313506078e41ull},
    {"closing fade, 7th frame at depth 16", 0x940070e1027402baull},
#if QUINDLE_ONLINE
    // with the ONLINE BATTLE row at 370
    {"main menu", 0xc889701e13df5eb6ull},
    {"main menu at depth 16", 0x99de1a1a6f6806d4ull},
#else
    {"main menu", 0x76a119a30a4b9e7aull},
    {"main menu at depth 16", 0x78a1ca9e8e7cd8a1ull},
#endif
    {"pause screen", 0xc655f03615a8d0d1ull},
    {"single-player high score", 0x9b9ef87315a0e7ccull},
    {"single-player round", 0xa8f9f72d13e6aba9ull},
    {"single-player round at depth 16", 0x87ff031ec63dea56ull},
    {"single-player round fading in", 0x3fd65710f0ea1eedull},
    {"single-player round without background", 0xdc50ec0d85d5f04cull},
    {"title again", 0x033f1ac4034d4a80ull},
    {"title again at depth 16", 0xbbe29693e58b4db2ull},
    {"title fading in, frame 1", 0x7838eee60cd25474ull},
    {"title fading in, frame 1 at depth 16", 0x1f7a4693528216e5ull},
    {"title fading in, frame 20", 0xa7cdaaf601c3e74bull},
    {"title fading in, frame 20 at depth 16", 0x14149e82a3f60237ull},
    {"title far off, frame 95", 0x155488ae254b3796ull},
    {"title far off, frame 95 at depth 16", 0xa8c49fae887b58efull},
    {"title far off, frame 97", 0x0c6bb6b36f6f48abull},
    {"title far off, frame 97 at depth 16", 0x0042133c0d26dc6cull},
    {"title shown, frame 90", 0x1284d34a81e1470cull},
    {"title shown, frame 90 at depth 16", 0x15b24d43b72726dfull},
    {"title with its prompt, frame 230", 0x1a25ce5f7f2d4d48ull},
    {"title with its prompt, frame 230 at depth 16", 0xf942edc5afb05aadull},
    {"title without background", 0x364751ef2169d23cull},
};

// One run on a fresh game. A scene may keep several frames; it calls keep right after a present,
// since the sum is taken from the presented picture at that moment. The scene's own name serves
// only to label failures, while the names passed to keep are the ones looked up among the recorded
// sums.
struct Scene {
    std::string name;
    int depth;  // 0: a window in 32-bit colour; 16: 16-bit colour
    // Composes and presents frames, and names each frame it wants compared.
    std::function<void(TestGame&, const std::function<void(const std::string&)>& keep)> run;
};

// The title and menus from runMenus: the frames named in `wanted` (by present count) are kept,
// `keys` are tapped after the frames given.
void menuFrames(TestGame& t, int offsetX, int offsetY, int backgroundOn,
                const std::map<int, std::string>& wanted, const std::map<int, int>& keys,
                const std::function<void(const std::string&)>& keep) {
    t.game.save.backgroundOn = backgroundOn;
    t.game.backdrop.offsetX = offsetX;
    t.game.backdrop.offsetY = offsetY;
    int last = 0;
    // The run ends at the highest wanted frame, so a key due after that frame is never pressed.
    // With 100, 112, 116 and 121 wanted, last is 121.
    for (const auto& [frame, name] : wanted) last = std::max(last, frame);
    // Thrown from the present hook to get out of runMenus, which otherwise returns only when the
    // menus themselves end. Being local to this function, it cannot be confused with another
    // exception, and any other one still passes through the catch below.
    struct Stop {};
    int presents = 0;
    t.platform.onPresent([&](HeadlessPlatform& p, int) {
        ++presents;
        // The frame is kept before any key changes, so a key pressed at present 95 can show its
        // effect from the next frame on at the earliest.
        if (auto w = wanted.find(presents); w != wanted.end()) keep(w->second);
        if (auto k = keys.find(presents); k != keys.end()) p.pressKey(k->second);
        // Looking up the previous count releases each key one present after it went down: Space
        // given at 95 is pressed at 95 and released at 96. Keys on neighbouring frames would
        // overlap for a moment, the new one going down first.
        if (auto k = keys.find(presents - 1); k != keys.end()) p.releaseKey(k->second);
        if (presents >= last) throw Stop{};
    });
    try {
        runMenus(t.game);
    } catch (const Stop&) {
    }
    // Without this check, menus that return early would only show up later as names absent from
    // the sums.
    EXPECT_GE(presents, last) << "the menus ended before every wanted frame was shown";
}

// A round at its busiest: both holds (or the one) filled, planes on the track, the panels full.
void setUpBusyRound(Game& game, int mode) {
    // The mode has to be in place before setUpRound, and the hold, score and fade values after it,
    // so that the set-up cannot replace them.
    game.gameMode = mode;
    game.save.backgroundOn = 1;
    setUpRound(game);
    for (int n = 1; n <= (mode == TwoPlayerBattle ? 2 : 1); ++n) {
        // Cells count from 1. The pattern alternates with row plus layer and with the column,
        // giving 0 to 3 in the first hold and 1 to 4 in the second: where both parts are odd, 1 +
        // 2 + 0 = 3 and 1 + 2 + 1 = 4.
        for (int c = 1; c <= gridCells; ++c)
            game.grid(n)[c] = (rowOf(c) + layerOf(c)) % 2 + 2 * (columnOf(c) % 2) + n - 1;
        game.player(n).planeProgress = 150;
        game.player(n).score = 8888;
        game.player(n).bagKind = 3;
    }
    // No fade by default, so the picture shows at full strength; scenes that want a fade set it
    // afterwards through adjust.
    game.round.fadeLevel = 0.0f;
    game.round.fadeState = FadeDone;
}

// Composes one round frame without running a tick, so it depends only on the state set here. The
// order matters: busy round, then offsets, then adjust, whose values therefore win, then draw,
// present and keep.
void roundFrame(TestGame& t, int mode, int offsetX, int offsetY,
                const std::function<void(Game&)>& adjust, const std::string& name,
                const std::function<void(const std::string&)>& keep) {
    setUpBusyRound(t.game, mode);
    // This is the round's own backdrop, separate from the game's backdrop that menuFrames moves.
    t.game.round.backdrop.offsetX = offsetX;
    t.game.round.backdrop.offsetY = offsetY;
    // Scenes with nothing to adjust pass nullptr, which makes an empty function; calling that
    // would throw.
    if (adjust) adjust(t.game);
    showRoundFrame(t.game);
    t.platform.presentFrame(Present::Now);
    keep(name);
}

// Five scenes run at both depths and six more in 32-bit colour alone. Frame names are given here
// without the depth, which the test appends, so both depths can share one lambda.
std::vector<Scene> scenes() {
    std::vector<Scene> s;
    for (int depth : {0, 16}) {
        const std::string d = depth == 16 ? " at depth 16" : "";
        s.push_back({"title drifting from the origin" + d, depth, [](TestGame& t, auto keep) {
                         menuFrames(t, 0, 0, 1,
                                    {{1, "title fading in, frame 1"},
                                     {20, "title fading in, frame 20"},
                                     {90, "title shown, frame 90"},
                                     {230, "title with its prompt, frame 230"}},
                                    {}, keep);
                     }});
        s.push_back({"title drifting far off" + d, depth, [](TestGame& t, auto keep) {
                         menuFrames(
                             t, -100003, 70001, 1,
                             {{95, "title far off, frame 95"}, {97, "title far off, frame 97"}}, {},
                             keep);
                     }});
        // Space at 95 leads to the menu kept at 100, Escape at 105 back to the title kept at 112,
        // and Escape at 113 to the closing fade. The fade's first frame is 115, hence its 2nd at
        // 116 and its 7th at 121. A change in the menus' timing shifts these numbers.
        s.push_back({"main menu and the closing fade" + d, depth, [](TestGame& t, auto keep) {
                         menuFrames(t, 37, -59, 1,
                                    {{100, "main menu"},
                                     {112, "title again"},
                                     {116, "closing fade, 2nd frame"},
                                     {121, "closing fade, 7th frame"}},
                                    {{95, vk::Space}, {105, vk::Escape}, {113, vk::Escape}}, keep);
                     }});
        s.push_back({"single-player round" + d, depth, [](TestGame& t, auto keep) {
                         roundFrame(t, SinglePlayer, 13, -7, nullptr, "single-player round", keep);
                     }});
        s.push_back({"battle round" + d, depth, [](TestGame& t, auto keep) {
                         roundFrame(t, TwoPlayerBattle, -250, 95, nullptr, "battle round", keep);
                     }});
    }
    s.push_back({"title without background", 0, [](TestGame& t, auto keep) {
                     menuFrames(t, 5, 5, 0, {{90, "title without background"}}, {}, keep);
                 }});
    s.push_back({"battle fading out", 0, [](TestGame& t, auto keep) {
                     roundFrame(
                         t, TwoPlayerBattle, 48, 48,
                         [](Game& g) {
                             g.round.fadeState = FadeOut;
                             g.round.fadeLevel = 0.5f;
                         },
                         "battle fading out", keep);
                 }});
    s.push_back({"single-player round fading in", 0, [](TestGame& t, auto keep) {
                     roundFrame(
                         t, SinglePlayer, 95, 1,
                         [](Game& g) {
                             g.round.fadeState = FadeIn;
                             g.round.fadeLevel = 0.7f;
                         },
                         "single-player round fading in", keep);
                 }});
    // The background is switched off in adjust because setUpBusyRound switches it on.
    s.push_back({"single-player round without background", 0, [](TestGame& t, auto keep) {
                     roundFrame(
                         t, SinglePlayer, 0, 0, [](Game& g) { g.save.backgroundOn = 0; },
                         "single-player round without background", keep);
                 }});
    s.push_back({"paused battle", 0, [](TestGame& t, auto keep) {
                     setUpBusyRound(t.game, TwoPlayerBattle);
                     t.game.round.pauseRequested = 1;
                     // The hook is set before holdPause, which presents by itself and gives no
                     // other chance to keep the picture. The key must end the pause on the first
                     // present: a second one would keep the same name twice and fail the test. The
                     // hook holds its own copy of keep.
                     t.platform.onPresent([keep](HeadlessPlatform& p, int) {
                         keep("pause screen");
                         p.pressKey(vk::H);  // resumes at once
                     });
                     showRoundFrame(t.game);
                     holdPause(t.game);
                 }});
    s.push_back({"result screens", 0, [](TestGame& t, auto keep) {
                     setUpBusyRound(t.game, TwoPlayerBattle);
                     drawResultScreen(t.game, t.game.round, BannerWin, BannerLose, "", 0);
                     t.platform.presentFrame(Present::Now);
                     keep("battle result");
                     // Both results use one game, so the round is set up afresh for the other mode
                     // before the second picture; the offset comes after that, as in roundFrame.
                     setUpBusyRound(t.game, SinglePlayer);
                     t.game.round.backdrop.offsetX = -31;
                     drawResultScreen(t.game, t.game.round, BannerHighScore, NoBanner, "QB", 180);
                     t.platform.presentFrame(Present::Now);
                     keep("single-player high score");
                 }});
    return s;
}

TEST(ComposedFrames, EveryFrameIsThePictureItAlwaysWas) {
    std::map<std::string, uint64_t> got;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        // A new game and platform for each scene, so no key, hook, offset or drawn pixel carries
        // over from the scene before.
        TestGame t;
        ASSERT_TRUE(t.platform.openGraphics(640, 480, scene.depth, 60));
        loadAssets(t.game);
        const std::string suffix = scene.depth == 16 ? " at depth 16" : "";
        scene.run(t, [&](const std::string& name) {
            const std::string key = name + suffix;
            // A repeated name would overwrite the earlier sum, and that frame would go uncompared.
            EXPECT_EQ(got.count(key), 0u) << key << " is named twice";
            got[key] = frameSum(t.platform);
        });
    }
    // Equal sizes alone do not prove equal names, but together with the loop below, which finds
    // each composed name among the recorded ones, they do.
    bool differs = got.size() != recorded.size();
    for (const auto& [name, sum] : got) {
        const auto r = recorded.find(name);
        if (r == recorded.end()) {
            ADD_FAILURE() << name << ": no recorded sum";
            // These failures do not stop the test, so one run reports each changed frame and still
            // reaches the table.
            differs = true;
        } else if (r->second != sum) {
            ADD_FAILURE() << name << ": the picture changed";
            differs = true;
        }
    }
    EXPECT_EQ(got.size(), recorded.size()) << "frames recorded but no longer composed";
    // The table has the form of the entries in recorded and the same order, as both maps sort by
    // name. It covers only this build: the main menu's lines belong in the branch of
    // QUINDLE_ONLINE that was compiled.
    if (differs) {
        std::string table;
        for (const auto& [name, sum] : got) {
            // The longest name now, 44 characters with its depth, makes a line of 77; snprintf
            // would cut off a line that outgrew the buffer.
            char line[160];
            std::snprintf(line, sizeof line, "    {\"%s\", 0x%016llxull},\n", name.c_str(),
                          static_cast<unsigned long long>(sum));
            table += line;
        }
        std::printf("the sums of this run:\n%s", table.c_str());
    }
}

}  // namespace
}  // namespace quindle::test
