// Whole runs of the game from start-up to quit: the questions, the splash, the save file, and
// assets that cannot be loaded.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/screen_text.h"
#include "save/save_data.h"
#include "support/harness.h"
#include "support/test_files.h"

namespace quindle::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int questionFrames = 2;  // both buffers cleared to black
constexpr int splashFrames = 452;  // 401 fading in and holding, 51 fading out
// Frames are counted from 1: 2 black ones, 452 of splash, the black frame as 455, and so the title
// at 456 when nothing cuts the splash short.
constexpr int titleFirstFrame = questionFrames + splashFrames + 1 + 1;  // after the black frame

// The expected file is spelled out by hand, so that it does not depend on encodeSaveData. Five
// little-endian 32-bit fields come first (high score 10, background 1, music 1, control schemes 1
// and 0), then the three letters of the name at offset 20, and zeros fill the rest up to 127
// bytes.
Bytes defaultFileBytes() {
    Bytes b = {0x0A, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'Q', 'D', 'L'};
    b.resize(127, 0);
    return b;
}

std::string question(const std::string& last) {
    return "Quindle\r\xC2\xA9 2026 VELMARO\rWWW.VELMARO.EXAMPLE\r\r" + last;
}

// One run of runGame on the headless platform, every presented frame recorded.
class GameRun {
public:
    // The recorder is built on the platform inside tg_, so tg_ must be initialised first; the
    // order of the member declarations below ensures it.
    explicit GameRun(HeadlessOptions options = TestGame::drawLogOptions())
        : tg_(std::make_unique<TestGame>(options)), rec_(tg_->platform) {
        // When this limit stops the run, run() returns nothing, which fails a test that expects an
        // exit status.
        rec_.stopAfter(4000);  // a game that does not end fails here
    }

    HeadlessPlatform& platform() { return tg_->platform; }
    Game& game() { return tg_->game; }
    FrameRecorder& rec() { return rec_; }
    const AssetCatalogue& assets() const { return tg_->game.assets; }
    fs::path savePath() const { return fs::path(tg_->platform.workDir()) / saveFileName; }

    // The exit status, or nothing when the run was stopped from a frame hook.
    std::optional<int> run() {
        // The game reports its end by throwing ProgramEnded, so a status of 0 proves that it
        // really quit. StopRun comes from the recorder and leaves no status.
        try {
            runGame(tg_->game);
        } catch (const ProgramEnded& e) {
            return e.status;
        } catch (const StopRun&) {
        }
        return std::nullopt;
    }

    // Answers are used up in the order of the questions: 0 declines, 1 accepts and -1 cancels.
    // They must be queued before run().
    void answer(std::initializer_list<int> answers) {
        for (int a : answers) platform().queueAnswer(a);
    }

    // A press on the first frame of the full logo cuts the splash short, for runs that are
    // about something else.
    void skipSplash() {
        // The tap falls on overall frame 2 + 201 = 203.
        rec_.tap(questionFrames + skipFrame, vk::Space);
        // The splash now takes 201 + 51 frames, so the title first shows at 2 + 201 + 51 + 1 + 1 =
        // 256 instead of 456. quitFromTitle computes its frame from this value, so skipSplash must
        // be called before it.
        titleFirst_ = questionFrames + skipFrame + 51 + 1 + 1;
    }

    // The frame that shows the title screen first.
    int titleFirst() const { return titleFirst_; }

    // Esc on the title screen, read in its frame titleFrame.
    void quitFromTitle(int titleFrame = 20) { rec_.tap(titleFirst_ - 2 + titleFrame, vk::Escape); }

    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    void writeSave(const Bytes& bytes) {
        ASSERT_TRUE(test::writeBytes(fs::path(savePath()).string(), bytes));
    }

    // A folder at the path counts as no file, which the case with a folder in place of the save
    // relies on.
    std::optional<Bytes> readSave() const {
        if (!fs::is_regular_file(savePath())) return std::nullopt;
        return test::readBytes(fs::path(savePath()).string());
    }

private:
    // The first splash frame with a fully transparent overlay; the timeline test below checks that
    // 200 is still too early for a press.
    static constexpr int skipFrame = 201;
    // Must stay declared before rec_, which refers to the platform in here: members are built in
    // this order and destroyed in reverse.
    std::unique_ptr<TestGame> tg_;
    FrameRecorder rec_;
    int titleFirst_ = titleFirstFrame;
};

// Declining the first question gives a window with depth 0 and a visible pointer, and the second
// question is then not asked. Accepting it hides the pointer and lets the second answer choose
// between 16 and 32 bits.
TEST(StartUp, TheAnswersChooseTheDisplay) {
    struct Case {
        const char* name;
        std::vector<int> answers;
        int depth;
        bool pointerHidden;
        size_t questions;
    };
    const Case cases[] = {
        {"window", {0}, 0, false, 1},
        {"full screen, 16 bit", {1, 0}, 16, true, 2},
        {"full screen, 32 bit", {1, 1}, 32, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case gives it its own platform, question list and save folder.
        GameRun g;
        for (int a : c.answers) g.platform().queueAnswer(a);
        g.skipSplash();
        g.quitFromTitle();
        EXPECT_EQ(g.run(), 0);
        EXPECT_EQ(g.platform().appTitle(), "Quindle");
        EXPECT_TRUE(g.platform().graphicsOpen());
        EXPECT_EQ(g.platform().graphicsDepth(), c.depth);
        EXPECT_EQ(g.platform().pointerHidden(), c.pointerHidden);
        // The count is asserted, not just expected, because the next lines index into the list.
        ASSERT_EQ(g.platform().questions().size(), c.questions);
        EXPECT_EQ(g.platform().questions()[0], question("Full screen?"));
        if (c.questions == 2) {
            EXPECT_EQ(g.platform().questions()[1], question("32 Bit colour depth?"));
        }
        // The two black frames come first, before the splash.
        for (int f = 1; f <= questionFrames; ++f) {
            const Frame& frame = g.rec().frame(f);
            // Exactly one draw call, the clear, so nothing else is drawn on these frames.
            ASSERT_EQ(frame.draws.size(), 1u);
            EXPECT_EQ(frame.draws[0].op, DrawCall::Clear);
            EXPECT_EQ(frame.draws[0].r + frame.draws[0].g + frame.draws[0].b, 0);
        }
        // The run started without a file, so these bytes come from the save made on quitting.
        EXPECT_EQ(g.readSave(), defaultFileBytes());  // a first run without a file
    }
}

TEST(StartUp, CancelAtEitherQuestionEndsAtOnceAndLeavesTheSaveAlone) {
    // Five bytes are not a full save, so if the game loaded and rewrote this file, its length
    // alone would show it.
    const Bytes existing = {1, 2, 3, 4, 5};
    // The first list cancels at once; the second accepts full screen and cancels at the colour
    // depth.
    for (const auto& answers : std::vector<std::vector<int>>{{-1}, {1, -1}}) {
        for (bool withFile : {false, true}) {
            SCOPED_TRACE(answers.size() == 1 ? "first question" : "second question");
            GameRun g;
            for (int a : answers) g.platform().queueAnswer(a);
            if (withFile) g.writeSave(existing);
            EXPECT_EQ(g.run(), 0);
            // As many questions as answers: cancelling the first one must keep the second from
            // being asked.
            EXPECT_EQ(g.platform().questions().size(), answers.size());
            EXPECT_FALSE(g.platform().graphicsOpen());
            // No frame was presented, not even the two black ones.
            EXPECT_EQ(g.rec().count(), 0);
            EXPECT_TRUE(g.platform().soundLog().empty());
            // With a file its bytes must be unchanged, and without one none may appear.
            EXPECT_EQ(g.readSave(), withFile ? std::optional<Bytes>(existing) : std::nullopt);
        }
    }
}

// The overlay of each splash frame, as the platform applies it (clamped to 0..1).
float splashOverlay(const Frame& f) {
    const DrawCall* overlay = overlayOf(f);
    // -1 lies outside the clamped range, so a frame with no overlay at all cannot pass for one
    // whose overlay is fully transparent.
    return overlay ? std::clamp(overlay->alpha, 0.0f, 1.0f) : -1.0f;
}

// Each case sends its input after one splash frame and then checks the number of logo frames, the
// overlay along the fade and the black gap before the title. A skip starts the 51 frames of
// fade-out right after the press, so one at frame 300 makes the splash 300 + 51 = 351 frames long.
TEST(StartUp, SplashRunsItsTimelineAndOnlyAPressWhileTheLogoIsFullyShownSkipsIt) {
    struct Case {
        const char* name;
        int afterSplashFrame;  // 0: no input
        std::function<void(HeadlessPlatform&)> input;
        int logoFrames;
    };
    // The key is captured by value because the returned function runs later, when the parameter of
    // the outer one is gone.
    auto press = [](int key) { return [key](HeadlessPlatform& p) { p.pressKey(key); }; };
    // The press at frame 401 gives the full length as well, since 401 + 51 is 452. Two hits in one
    // frame do not skip, so the splash wants a count of exactly one.
    const Case cases[] = {
        {"nothing pressed", 0, nullptr, splashFrames},
        {"Space while black", 100, press(vk::Space), splashFrames},
        {"Enter on the last frame before the logo is full", 200, press(vk::Enter), splashFrames},
        {"Esc on the first full frame", 201, press(vk::Escape), 201 + 51},
        {"joypad button while the logo is shown", 300,
         [](HeadlessPlatform& p) { p.addJoyHits(0, 0, 1); }, 300 + 51},
        {"Enter on the last frame of the hold", 401, press(vk::Enter), splashFrames},
        {"pressed while black and held on", 100, press(vk::Enter), splashFrames},
        {"two presses at once are not one", 250,
         [](HeadlessPlatform& p) { p.addKeyHits(vk::Space, 2); }, splashFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessOptions options = TestGame::drawLogOptions();
        // The joypad case needs a connected pad; the other cases run with it too, and it changes
        // nothing for them.
        options.joypads = 1;
        GameRun g(options);
        g.platform().queueAnswer(0);
        if (c.input) g.rec().after(questionFrames + c.afterSplashFrame, c.input);
        // For the full splash this is 2 + 452 + 1 = 455.
        const int black = questionFrames + c.logoFrames + 1;
        g.rec().stopAfter(black + 1);
        // Stopped by the recorder on the title's first frame, so there is no exit status.
        EXPECT_EQ(g.run(), std::nullopt);

        int logo = 0;
        // The count runs on through the black frame and the title, so a logo drawn there would
        // also make it wrong.
        for (int f = questionFrames + 1; f <= g.rec().count(); ++f) {
            logo += drewImage(g.rec().frame(f), g.assets().logo) ? 1 : 0;
        }
        EXPECT_EQ(logo, c.logoFrames);
        auto overlay = [&](int splashFrame) {
            return splashOverlay(g.rec().frame(questionFrames + splashFrame));
        };
        // The logo is already being drawn in these frames, hidden under an opaque overlay.
        for (int f = 1; f <= 150; ++f) ASSERT_EQ(overlay(f), 1.0f) << "frame " << f;
        EXPECT_LT(overlay(151), 1.0f);
        EXPECT_GT(overlay(200), 0.0f);
        EXPECT_EQ(overlay(201), 0.0f);
        // These checks count back from the end, so they hold for a skipped splash too: 452 - 51 =
        // 401 for the full one and 252 - 51 = 201 for a skip at the first full frame.
        EXPECT_EQ(overlay(c.logoFrames - 51), 0.0f);  // the last frame at full logo
        // Compared with a tolerance because 0.02 has no exact float value.
        EXPECT_NEAR(overlay(c.logoFrames - 50), 0.02f, 1e-6f);
        EXPECT_EQ(overlay(c.logoFrames), 1.0f);  // ends on black
        // Then a black frame, a second of black, and the title.
        const Frame& blackFrame = g.rec().frame(black);
        ASSERT_EQ(blackFrame.draws.size(), 1u);
        EXPECT_EQ(blackFrame.draws[0].op, DrawCall::Clear);
        // The second of black passes without another frame being presented, so only the time
        // stamps show it.
        EXPECT_GE(g.rec().frame(black + 1).atMs - blackFrame.atMs, 1000);
        EXPECT_TRUE(drewImage(g.rec().frame(black + 1), g.assets().title));
    }
}

TEST(StartUp, PressesDuringTheSplashDoNotReachTheTitle) {
    GameRun g;
    g.answer({0});
    // Two hits at once do not skip the splash, so it keeps its full length and titleFirstFrame
    // stays the right frame to count from.
    g.rec().after(questionFrames + 300, [](HeadlessPlatform& p) { p.addKeyHits(vk::Enter, 2); });
    // Frame 455. A held key, a key pressed and let go, and a bare hit are different ways for input
    // to be left over.
    g.rec().after(titleFirstFrame - 1, [](HeadlessPlatform& p) {  // the black frame
        p.pressKey(vk::Space);
        p.releaseKey(vk::Space);
        p.addKeyHits(vk::Escape, 1);
    });
    // Without skipSplash this counts from frame 456, and Esc is read in the title's 30th frame,
    // which is 485.
    g.quitFromTitle(30);
    EXPECT_EQ(g.run(), 0);
    // Had a press come through, the title would have opened the main menu or quit early.
    for (int f = titleFirstFrame; f <= g.rec().count(); ++f) {
        EXPECT_FALSE(played(g.rec().frame(f), g.assets().forward)) << "frame " << f;
    }
    // The back sound in exactly this frame shows that the title was still open and that it took
    // the intended Esc.
    EXPECT_TRUE(played(g.rec().frame(titleFirstFrame + 29), g.assets().back));
}

TEST(StartUp, StartUpLoadsTheCatalogueAndReservesChannels) {
    GameRun g;
    g.answer({0});
    g.skipSplash();
    // Stopping on the title's first frame is late enough for the assets to be loaded and the
    // channels reserved.
    g.rec().stopAfter(g.titleFirst());
    EXPECT_EQ(g.run(), std::nullopt);
    const AssetCatalogue& a = g.assets();
    const std::vector<std::pair<ImageRef, std::string>> images = {
        {a.logo, "Graphics/velmaro.png"},      {a.game, "Graphics/game.png"},
        {a.tilebag, "Graphics/tilebag.png"},   {a.titlesmall, "Graphics/titlesmall.png"},
        {a.title, "Graphics/title.png"},       {a.hudtext, "Graphics/hudtext.png"},
        {a.energy, "Graphics/energy.png"},     {a.planes, "Graphics/planes.png"},
        {a.bags, "Graphics/bags.png"},         {a.records, "Graphics/records.png"},
        {a.winlose, "Graphics/winlose.png"},   {a.weights, "Graphics/weights.png"},
        {a.menufont, "Graphics/menufont.png"}, {a.menufontsmall, "Graphics/menufontsmall.png"},
        {a.copysign, "Graphics/copysign.png"}, {a.front, "Graphics/front.png"},
    };
    for (const auto& [ref, path] : images) {
        // A reference of 0 would mean that the image was not loaded.
        EXPECT_NE(ref, 0) << path;
        EXPECT_EQ(g.platform().imagePath(ref), path);
    }
    const std::vector<std::pair<SoundRef, std::string>> sounds = {
        {a.bgm, "Audio/bgm.ogg"},     {a.combo, "Audio/combo.ogg"},
        {a.land, "Audio/land.ogg"},   {a.throwSound, "Audio/throw.ogg"},
        {a.plane, "Audio/plane.ogg"}, {a.end, "Audio/end.ogg"},
        {a.menu, "Audio/menu.ogg"},   {a.forward, "Audio/forward.ogg"},
        {a.back, "Audio/back.ogg"},
    };
    for (const auto& [ref, path] : sounds) {
        EXPECT_NE(ref, 0) << path;
        EXPECT_EQ(g.platform().soundPath(ref), path);
    }
    // Three channels reserved before the title: the music's and the two players' cues.
    const Game& game = g.game();
    EXPECT_NE(game.musicChannel, 0);
    EXPECT_NE(game.cueChannels[0], 0);
    EXPECT_NE(game.cueChannels[1], 0);
    // Channel reservations are counted over all recorded frames, so one made again later in the
    // start-up would raise the total above three.
    int allocs = 0;
    for (const Frame& f : g.rec().frames()) {
        for (const SoundCall& s : f.sounds) allocs += s.op == SoundCall::Alloc ? 1 : 0;
    }
    EXPECT_EQ(allocs, 3);
    // The title's first frame plays the plane sound and picks a drift direction.
    EXPECT_TRUE(played(g.rec().frame(g.titleFirst()), a.plane));
}

struct SaveCase {
    const char* name;
    // Puts something at the save path. It takes the run as its argument because the path lies in
    // that run's own work folder.
    std::function<void(GameRun&)> prepare;
    SaveData loaded;               // what the game runs with
    std::optional<Bytes> written;  // nothing: the quit still ends the game, no file appears
};

// Neighbouring bytes differ by one, and with 140 bytes the highest value is 0x20 + 139 = 171, so
// none wraps or repeats. A field read or written at a wrong offset therefore shows.
Bytes patterned(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(0x20 + i);
    return b;
}

// Each case puts a file in place, looks at the save as the title first shows it, and then compares
// the file left after quitting. A short file grows to the full layout, and a longer one is cut to
// it.
TEST(StartUp, TheSaveFileIsReadAtStartAndWrittenOnQuit) {
    SaveData twenty;
    twenty.highScore = 500;
    twenty.backgroundOn = 0;
    twenty.musicOn = 0;
    twenty.controlSchemeP1 = 3;
    twenty.controlSchemeP2 = 2;
    // The 20-byte file ends just before the name, so the load must give three zero bytes here and
    // not the default letters.
    twenty.highScoreName = std::string(3, '\0');
    Bytes twentyBytes = encodeSaveData(twenty);
    // Keeps the five 32-bit fields, 5 * 4 = 20 bytes, and drops the name and the counters.
    twentyBytes.resize(20);

    SaveData dotted;
    dotted.highScore = 777;
    dotted.highScoreName = "A.B";
    dotted.recordCounters[SpecialBagsFired] = 12;

    // None of these values is corrected on loading or on saving: the file must come back as it
    // was.
    SaveData wild;
    wild.highScore = -5;
    wild.backgroundOn = 2;
    wild.musicOn = -1;
    wild.controlSchemeP1 = 7;
    wild.controlSchemeP2 = 7;
    // Three bytes: FF, 01 and the letter z, which is no hex digit and so ends the second escape.
    wild.highScoreName = "\xFF\x01z";
    wild.recordCounters.fill(INT32_MAX - 1);

    Bytes longer = patterned(140);
    // The expected fields come from the decoder itself; the comparison of the written file with
    // the first 127 bytes is the independent check.
    const SaveData fromLonger = decodeSaveData(longer);

    const SaveCase cases[] = {
        {"no file", nullptr, SaveData{}, defaultFileBytes()},
        {"20 bytes", [&](GameRun& g) { g.writeSave(twentyBytes); }, twenty, encodeSaveData(twenty)},
        {"A.B as the name", [&](GameRun& g) { g.writeSave(encodeSaveData(dotted)); }, dotted,
         encodeSaveData(dotted)},
        {"more than 127 bytes", [&](GameRun& g) { g.writeSave(longer); }, fromLonger,
         Bytes(longer.begin(), longer.begin() + 127)},
        {"values far out of range", [&](GameRun& g) { g.writeSave(encodeSaveData(wild)); }, wild,
         encodeSaveData(wild)},
        {"a folder in its place", [](GameRun& g) { fs::create_directory(g.savePath()); },
         SaveData{}, std::nullopt},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun g;
        g.answer({0});
        g.skipSplash();
        // Must come after the run is built, which provides the folder, and before run(), which
        // reads the file.
        if (c.prepare) c.prepare(g);
        SaveData seen;
        // A copy taken on the title's first frame shows what was loaded, before the save on
        // quitting.
        g.rec().after(g.titleFirst(), [&](HeadlessPlatform&) { seen = g.game().save; });
        g.quitFromTitle();
        testing::internal::CaptureStderr();
        // Status 0 is expected in the folder case as well: a save that cannot be written does not
        // change how the game ends.
        EXPECT_EQ(g.run(), 0);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(encodeSaveData(seen), encodeSaveData(c.loaded));
        EXPECT_EQ(seen.highScoreName, c.loaded.highScoreName);
        EXPECT_EQ(g.readSave(), c.written);
        if (c.written) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find("save was not written"), std::string::npos) << err;
            // The failed save must not have replaced the folder.
            EXPECT_TRUE(fs::is_directory(g.savePath()));
        }
    }
}

// Where the picture stays after the program (a web page), quitting from the title leaves one
// centred line of farewell on black, shown after the save was written; elsewhere the last
// picture is the black the title fades out to.
TEST(StartUp, QuittingLeavesAFarewellOnlyWhereThePictureStays) {
    for (const bool stays : {false, true}) {
        SCOPED_TRACE(stays ? "picture stays" : "picture goes");
        // Pixels are read back below, so this run needs the default options and not those that
        // only log the drawing.
        HeadlessOptions options = TestGame::defaultOptions();
        options.keepsPictureAfterQuit = stays;
        GameRun g(options);
        g.answer({0});
        g.skipSplash();
        g.quitFromTitle();
        bool savedBeforeLastPresent = false;
        // The flag is overwritten at each present, so in the end it tells whether the save existed
        // at the last one.
        g.platform().onPresent([&](HeadlessPlatform&, int) {
            savedBeforeLastPresent = fs::is_regular_file(g.savePath());
        });
        EXPECT_EQ(g.run(), 0);
        ASSERT_TRUE(g.readSave().has_value());

        const HeadlessPlatform& p = g.platform();
        int lit = 0, litOutsideLine = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (p.presentedPixel(x, y) == 0) continue;
                ++lit;
                // The allowed box is centred on the 640 by 480 picture: x from 150 to 490 around
                // 320, y from 230 to 250 around 240.
                if (y < 230 || y > 250 || x < 150 || x > 490) ++litOutsideLine;
            }
        }
        if (stays) {
            EXPECT_TRUE(savedBeforeLastPresent);
            EXPECT_GT(lit, 300);  // some 35 letters of the small font
            EXPECT_EQ(litOutsideLine, 0);
        } else {
            EXPECT_FALSE(savedBeforeLastPresent);  // nothing is shown after the save
            EXPECT_EQ(lit, 0);
        }
    }
}

TEST(StartUp, OptionsChangedInTheMenusReachTheSaveFileByteForByte) {
    GameRun g;
    g.answer({0});
    g.skipSplash();
    // Title -> main menu -> OPTIONS -> options on BACK; then MUSIC off, PLAYER ONE up to
    // JOYPAD 1, PLAYER TWO down from WASD to its last value, CPU HARD; Esc to the main menu,
    // the title, and quit.
    int frame = g.titleFirst() + 10;
    // Fourteen keys, 12 frames apart, so the taps run from frame 266 to 266 + 13 * 12 = 422.
    for (int key : {vk::Space, vk::Down, vk::Down, vk::Enter, vk::Down, vk::Right, vk::Down,
                    vk::Down, vk::Right, vk::Down, vk::Left, vk::Escape, vk::Escape, vk::Escape}) {
        g.rec().tap(frame, key);
        frame += 12;
    }
    EXPECT_EQ(g.run(), 0);
    const Bytes expected = [] {
        // Against the defaults, the third field (music) goes from 1 to 0, player one's scheme from
        // 1 to 2, and player two's from 0 down past the start of the list to 6.
        Bytes b = {0x0A, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 'Q', 'D', 'L'};
        b.resize(127, 0);
        return b;
    }();
    EXPECT_EQ(g.readSave(), expected);
}

// Each case spoils one file in a private copy of the assets. The game must then show a single
// error naming that file and end with status 1, before the splash and without touching the save.
TEST(StartUp, AMissingOrBrokenAssetIsNamedAndEndsTheGameWithStatusOne) {
    const fs::path source = QUINDLE_GAME_DIR;
    struct Case {
        std::string file;
        bool remove;  // else overwritten with bytes that are no picture or sound
    };
    const Case cases[] = {
        {"Graphics/velmaro.png", true}, {"Graphics/records.png", true},
        {"Graphics/front.png", false},  {"Audio/menu.ogg", false},
        {"Audio/bgm.ogg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        const fs::path assets =
            fs::temp_directory_path() / ("quindle-assets-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since the copies below
        // expect new folders.
        fs::remove_all(assets);
        fs::create_directories(assets);
        fs::copy(source / "Graphics", assets / "Graphics", fs::copy_options::recursive);
        fs::copy(source / "Audio", assets / "Audio", fs::copy_options::recursive);
        if (c.remove) {
            fs::remove(assets / c.file);
        } else {
            // The temporary stream is closed at the end of this statement, so the bytes are on
            // disk before the game starts.
            std::ofstream(assets / c.file, std::ios::binary | std::ios::trunc) << "not this";
        }

        HeadlessOptions options = TestGame::drawLogOptions();
        options.assetDir = assets.string();
        {
            // The inner block destroys the run before the folder its assets came from is removed.
            GameRun g(options);
            g.answer({0});
            EXPECT_EQ(g.run(), 1);
            ASSERT_EQ(g.platform().errorsShown().size(), 1u);
            EXPECT_NE(g.platform().errorsShown()[0].find(c.file), std::string::npos)
                << g.platform().errorsShown()[0];
            EXPECT_EQ(g.readSave(), std::nullopt);
            // Loading happens after the two black frames, so these are the only ones presented.
            EXPECT_EQ(g.rec().count(), questionFrames);  // no splash, no title
        }
        fs::remove_all(assets);
    }
}

}  // namespace
}  // namespace quindle::test
