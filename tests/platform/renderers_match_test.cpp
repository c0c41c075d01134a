// The renderer most players get draws what the tests' renderer draws: the same frames composed
// through the real platform with SDL's OpenGL renderer and with its software renderer, read
// back as shown and compared, in a window at 1 x and at 2 x. Driven by
// tests/scripts/renderers_match.sh under Xvfb (Mesa's OpenGL); skipped when run on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "frontend/menus.h"
#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "platform/sdl_platform.h"
#include "platform/headless/sdl_test_hooks.h"
#include "shell/round.h"
#include "shell/startup.h"

namespace quindle {
namespace {

using Pictures = std::map<std::string, sdltest::WindowPicture>;

// The real display and loaders behind scripted input and a clock that moves a frame a present,
// so every run shows the same frames; each present is shown at once and read back.
class ScriptedReal final : public Platform {
public:
    ScriptedReal(Platform& real, Pictures& kept) : real_(real), kept_(kept) {}

    struct Stop {};
    // Presents numbered from 1: pictures kept under a name, keys pressed after a present, and
    // the present after which the run stops.
    std::map<int, std::string> keep;
    std::map<int, int> keys;
    int stopAfter = 0;

    bool openGraphics(int w, int h, int d, int hz) override {
        return real_.openGraphics(w, h, d, hz);
    }
    void presentFrame(Present) override {
        real_.presentFrame(Present::Now);
        ++presents_;
        if (auto k = keep.find(presents_); k != keep.end())
            kept_[k->second] = sdltest::lastPresented();
        if (auto k = keys.find(presents_); k != keys.end()) ++pending_[k->second];
        now_ += 16;
        if (stopAfter > 0 && presents_ >= stopAfter) throw Stop{};
    }
    void clearScreen() override { real_.clearScreen(); }
    void setClearColour(int r, int g, int b) override { real_.setClearColour(r, g, b); }
    void setDrawColour(int r, int g, int b) override { real_.setDrawColour(r, g, b); }
    void setDrawAlpha(float a) override { real_.setDrawAlpha(a); }
    void setBlendMode(BlendMode m) override { real_.setBlendMode(m); }
    void setViewport(int x, int y, int w, int h) override { real_.setViewport(x, y, w, h); }
    void drawImage(ImageRef i, int x, int y, int f) override { real_.drawImage(i, x, y, f); }
    void tileImage(ImageRef i, int x, int y, int f) override { real_.tileImage(i, x, y, f); }
    void drawRect(int x, int y, int w, int h) override { real_.drawRect(x, y, w, h); }
    void setMaskColour(int r, int g, int b) override { real_.setMaskColour(r, g, b); }
    ImageRef loadImage(const std::string& path) override { return real_.loadImage(path); }
    ImageRef loadImageStrip(const std::string& path, int cw, int ch, int first,
                            int count) override {
        return real_.loadImageStrip(path, cw, ch, first, count);
    }
    void hidePointer() override { real_.hidePointer(); }
    void showPointer() override { real_.showPointer(); }
    void setAppTitle(const std::string& text) override { real_.setAppTitle(text); }

    int keyHit(int code) override {
        const int n = pending_[code];
        pending_[code] = 0;
        return n;
    }
    int keyDown(int) override { return 0; }
    void flushInput() override { pending_.clear(); }
    int joyHit(int, int) override { return 0; }
    float joyAxisX(int) override { return 0; }
    float joyAxisY(int) override { return 0; }
    int countJoypads() override { return 0; }
    // Nothing is typed and no battle is played here: the scenes drawn are the ones of one
    // computer.
    void startTextInput() override {}
    void stopTextInput() override {}
    std::string takeTypedText() override { return {}; }

    SoundRef loadSound(const std::string& path, int looping) override {
        return real_.loadSound(path, looping);
    }
    ChannelRef playSound(SoundRef s) override { return real_.playSound(s); }
    ChannelRef allocChannel() override { return real_.allocChannel(); }
    void stopChannel(ChannelRef c) override { real_.stopChannel(c); }
    void setChannelVolume(ChannelRef c, float v) override { real_.setChannelVolume(c, v); }
    void setChannelPan(ChannelRef c, float p) override { real_.setChannelPan(c, p); }

    int64_t millisecs() override { return now_; }
    void delay(int ms) override { now_ += ms > 0 ? ms : 0; }
    TickerRef createTicker(int) override { return 1; }
    int waitTicker(TickerRef) override { return 1; }
    void stopTicker(TickerRef) override {}
    int randomInt(int lo, int hi) override { return real_.randomInt(lo, hi); }
    void seedRandom(uint32_t seed) override { real_.seedRandom(seed); }

    bool isRegularFile(const std::string& path) override { return real_.isRegularFile(path); }
    std::optional<std::vector<uint8_t>> readFile(const std::string& path,
                                                 size_t maxBytes) override {
        return real_.readFile(path, maxBytes);
    }
    bool writeFileAtomic(const std::string&, const std::vector<uint8_t>&) override { return true; }
    std::unique_ptr<NetLink> openNetLink() override { return nullptr; }
    std::vector<std::string> localAddresses() override { return {}; }
    int askYesNoCancel(const std::string&) override { return 0; }
    void showError(const std::string&) override {}
    [[noreturn]] void endProgram(int) override { throw Stop{}; }
    std::string lastError() const override { return real_.lastError(); }

private:
    Platform& real_;
    Pictures& kept_;
    int presents_ = 0;
    int64_t now_ = 1000;
    std::map<int, int> pending_;
};

// A round at its busiest: both holds (or the one) filled, planes on the track, the panels full.
void setUpBusyRound(Game& game, int mode, int offsetX, int offsetY) {
    game.gameMode = mode;
    game.save.backgroundOn = 1;
    setUpRound(game);
    for (int n = 1; n <= (mode == TwoPlayerBattle ? 2 : 1); ++n) {
        for (int c = 1; c <= gridCells; ++c)
            game.grid(n)[c] = (rowOf(c) + layerOf(c)) % 2 + 2 * (columnOf(c) % 2) + n - 1;
        game.player(n).planeProgress = 150;
        game.player(n).score = 8888;
        game.player(n).bagKind = 3;
    }
    game.round.fadeLevel = 0.0f;
    game.round.fadeState = FadeDone;
    game.round.backdrop.offsetX = offsetX;
    game.round.backdrop.offsetY = offsetY;
}

// The frames of every scene, drawn through the real platform on the renderer named (a display
// opened anew: SDL reads SDL_RENDER_DRIVER as it makes the renderer).
Pictures composeFrames(Platform& real, const char* driver, int scale, std::string& renderer) {
    ::setenv("SDL_RENDER_DRIVER", driver, 1);
    Pictures kept;
    renderer.clear();
    if (!real.openGraphics(640, 480, 0, 60)) {
        ADD_FAILURE() << real.lastError();
        return kept;
    }
    renderer = sdltest::rendererName();
    sdltest::capturePresents(true);
    // Without a window manager the window takes the size it is given.
    sdltest::resizeWindow(640 * scale, 480 * scale);
    for (int tries = 0; tries < 200 && sdltest::lastPresented().width != 640 * scale; ++tries) {
        real.clearScreen();
        real.presentFrame(Present::Now);
        real.delay(10);
    }
    ScriptedReal p(real, kept);
    p.seedRandom(20261219);  // the same draws in every run
    Game game(p);
    game.launch.dataFolder = std::string(QUINDLE_GAME_DIR) + "/";
    loadAssets(game);

    // The title drifting, the main menu, the closing fade over the title.
    game.save.backgroundOn = 1;
    game.backdrop.offsetX = 37;
    game.backdrop.offsetY = -59;
    p.keep = {{90, "title, frame 90"}, {100, "main menu"}, {116, "closing fade, 2nd frame"}};
    p.keys = {{95, vk::Space}, {105, vk::Escape}, {113, vk::Escape}};
    p.stopAfter = 116;
    try {
        runMenus(game);
    } catch (const ScriptedReal::Stop&) {
    }
    p.keys.clear();
    p.stopAfter = 0;
    p.keep.clear();

    struct Round {
        const char* name;
        int mode, offsetX, offsetY;
        std::function<void(Game&)> adjust;
    };
    const Round rounds[] = {
        {"single-player round", SinglePlayer, 13, -7, nullptr},
        {"battle", TwoPlayerBattle, -250, 95, nullptr},
        {"battle fading out", TwoPlayerBattle, 48, 48,
         [](Game& g) {
             g.round.fadeState = FadeOut;
             g.round.fadeLevel = 0.5f;
         }},
    };
    int presents = 116;
    for (const Round& r : rounds) {
        setUpBusyRound(game, r.mode, r.offsetX, r.offsetY);
        if (r.adjust) r.adjust(game);
        showRoundFrame(game);
        p.keep = {{++presents, r.name}};
        p.presentFrame(Present::Now);
    }
    // The pause screen: its first frame is kept, and H resumes at once.
    setUpBusyRound(game, TwoPlayerBattle, 5, 9);
    game.round.pauseRequested = 1;
    p.keep = {{++presents, "pause screen"}};
    p.keys = {{presents, vk::H}};
    showRoundFrame(game);
    try {
        holdPause(game);
    } catch (const ScriptedReal::Stop&) {
    }
    sdltest::capturePresents(false);
    return kept;
}

TEST(RealWindow, OpenGlShowsTheFramesOfTheSoftwareRenderer) {
    if (!std::getenv("QUINDLE_RENDERERS_TEST"))
        GTEST_SKIP() << "run by tests/scripts/renderers_match.sh under Xvfb";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto real = createSdlPlatform();
    for (int scale : {1, 2}) {
        SCOPED_TRACE("window at " + std::to_string(scale) + " x");
        std::string glName, softwareName;
        const Pictures gl = composeFrames(*real, "opengl", scale, glName);
        if (glName != "opengl")
            GTEST_SKIP() << "SDL made no OpenGL renderer here (it made \"" << glName
                         << "\"): Mesa's OpenGL drivers (libgl1-mesa-dri, libglx-mesa0) are "
                            "missing, so there is nothing to compare";
        const Pictures software = composeFrames(*real, "software", scale, softwareName);
        ASSERT_EQ(softwareName, "software");
        ASSERT_EQ(gl.size(), 7u) << "every scene kept a picture with OpenGL";
        ASSERT_EQ(software.size(), gl.size());
        for (const auto& [name, want] : software) {
            SCOPED_TRACE(name);
            const auto found = gl.find(name);
            ASSERT_NE(found, gl.end());
            const sdltest::WindowPicture& got = found->second;
            ASSERT_EQ(want.width, 640 * scale);
            ASSERT_EQ(want.height, 480 * scale);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            // Blends may round differently by one step; anything more is a different picture.
            int offByOne = 0, wrong = 0;
            for (int y = 0; y < want.height; ++y) {
                for (int x = 0; x < want.width; ++x) {
                    const uint32_t a = want.at(x, y), b = got.at(x, y);
                    int most = 0;
                    for (int s = 0; s < 24; s += 8)
                        most = std::max(most, std::abs(static_cast<int>((a >> s) & 255) -
                                                       static_cast<int>((b >> s) & 255)));
                    if (most == 1) ++offByOne;
                    if (most > 1 && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": software " << std::hex << a
                                      << ", OpenGL " << b;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels that differ by more than one step";
            std::printf("%d x, %s: %d pixels one step apart\n", scale, name.c_str(), offByOne);
        }
    }
}

}  // namespace
}  // namespace quindle
