// The title screen and menus, driven frame by frame with scripted keys on the headless platform.
#include "frontend/menus.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "menus/screen_text.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

constexpr int keyK = 'K';
constexpr int key3 = '3';
const std::string prompt = "PRESS SPACE OR FIRE BUTTON";
const std::string notice = "\xA9 VELMARO 2026";
// With online battles the main menu has a fifth row, ONLINE BATTLE at 370; the others keep
// their places.
#if QUINDLE_ONLINE
const std::vector<int> mainRowYs = {334, 346, 358, 370, 382};
#else
const std::vector<int> mainRowYs = {334, 346, 358, 382};
#endif
const std::vector<int> onlineRowYs = {334, 346, 358, 382};
const std::vector<int> optionRowYs = {310, 322, 334, 346, 358, 370, 394};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }

    // A fresh game with its display open and its assets loaded, and a fresh recorder.
    void restart(int joypads = 0) {
        rec.reset();
        HeadlessOptions options = TestGame::defaultOptions();
        options.joypads = joypads;
        game_ = std::make_unique<TestGame>(options);
        ASSERT_TRUE(tg().platform.openGraphics(640, 480, 0, 60));
        loadAssets(tg().game);
        rec = std::make_unique<FrameRecorder>(tg().platform);
        rec->stopAfter(3000);  // a menu that never leaves fails instead of running on
    }

    TestGame& tg() { return *game_; }
    const TestGame& tg() const { return *game_; }

    // runMenus' result, or nothing when the run was stopped from a frame hook.
    std::optional<MenuResult> run(MenuEntry entry = MenuEntry::Title) {
        try {
            return runMenus(tg().game, entry);
        } catch (const StopRun&) {
            return std::nullopt;
        }
    }

    // Taps the keys one after another, `spacing` frames apart, the first read in frame
    // first + 1. Returns the frame that reads the last one.
    int taps(const std::vector<int>& keys, int first = 10, int spacing = 10) {
        int frame = first;
        for (int key : keys) {
            rec->tap(frame, key);
            frame += spacing;
        }
        return frame - spacing + 1;
    }

    const AssetCatalogue& assets() const { return tg().game.assets; }
    std::string text(int frame, int y) const { return textAt(rec->frame(frame), assets(), y); }

    // The one row drawn in full white among the given rows ("" if none).
    std::string highlighted(int frame, const std::vector<int>& ys) const {
        std::string found;
        for (int y : ys) {
            const Line line = lineAt(rec->frame(frame), assets(), y);
            if (line.grey == 255) {
                EXPECT_EQ(found, "") << "two rows highlighted in frame " << frame;
                found = line.text;
            } else if (!line.text.empty()) {
                EXPECT_EQ(line.grey, 150) << line.text << " in frame " << frame;
            }
        }
        return found;
    }

    std::set<int> framesPlaying(SoundRef sound) const {
        std::set<int> out;
        for (int f = 1; f <= rec->count(); ++f) {
            if (played(rec->frame(f), sound)) out.insert(f);
        }
        return out;
    }

    std::unique_ptr<TestGame> game_;
    std::unique_ptr<FrameRecorder> rec;
};

TEST_F(MenusTest, PromptAndHighScoreLineFollowTheBlinkOnceTheTitleIsIn) {
    tg().game.save.highScore = 12345;
    tg().game.save.highScoreName = "A.B";
    rec->stopAfter(1245);
    EXPECT_EQ(run(), std::nullopt);

    const std::string high = "HIGH 12345 A.B";
    struct Case {
        int frame;
        std::string line;  // at y 355
    };
    const Case cases[] = {
        {143, ""},      // blink past 20, but the title is still fading in
        {150, ""},      //
        {151, prompt},  // the title first fully shown
        {182, prompt},  // last frame of the cycle
        {183, ""},      // a new cycle: 21 frames dark
        {203, ""},      //
        {204, prompt},  // then 40 frames lit
        {243, prompt},  //
        {244, ""},      //
        {914, prompt},  // last frame of cycle 14
        {915, high},    // cycles 15..19 show the high score throughout
        {936, high},    //
        {1219, high},   //
        {1220, ""},     // and the cycles start again
        {1240, ""},     //
        {1241, prompt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.frame, 355), c.line) << "frame " << c.frame;
    }
    for (int f = 1; f <= 150; ++f) ASSERT_EQ(text(f, 355), "") << "frame " << f;
    int lit = 0;
    for (int f = 183; f <= 243; ++f) lit += text(f, 355) == prompt ? 1 : 0;
    EXPECT_EQ(lit, 40);

    const Line line = lineAt(rec->frame(300), assets(), 355);
    EXPECT_EQ(line.x, 215);  // 26 characters, centred
    EXPECT_EQ(lineAt(rec->frame(300), assets(), 465).text, notice);
    EXPECT_EQ(lineAt(rec->frame(300), assets(), 465).x, 263);
}

TEST_F(MenusTest, EscOnTheTitlePlaysBackFadesToBlackAndQuits) {
    rec->tap(30, vk::Escape);
    rec->after(50, [](HeadlessPlatform& p) { p.pressKey(vk::Space); });  // during the fade
    EXPECT_EQ(run(), MenuResult::Quit);

    EXPECT_EQ(framesPlaying(assets().back), std::set<int>{31});
    EXPECT_EQ(framesPlaying(assets().plane), std::set<int>{1});  // on entry
    // 51 fade frames, each with a darker overlay, the last one opaque; then one black frame.
    ASSERT_EQ(rec->count(), 31 + 51 + 1);
    float previous = 0.0f;
    for (int f = 32; f <= 82; ++f) {
        const DrawCall* overlay = overlayOf(rec->frame(f));
        ASSERT_NE(overlay, nullptr);
        EXPECT_GT(overlay->alpha, previous);
        previous = overlay->alpha;
        EXPECT_EQ(overlay->r + overlay->g + overlay->b, 0);
        EXPECT_EQ(text(f, 465), notice);
    }
    EXPECT_GE(previous, 1.0f);
    for (const DrawCall& d : rec->frame(83).draws) EXPECT_EQ(d.op, DrawCall::Clear);
    EXPECT_EQ(tg().platform.presentedPixel(320, 240), 0u);
    EXPECT_EQ(tg().platform.presentedPixel(10, 10), 0u);
    // Presses made during the fade are forgotten on the way out.
    EXPECT_EQ(tg().platform.keyHit(vk::Space), 0);
}

TEST_F(MenusTest, SelectInTheSameFrameAsEscGoesToTheMainMenu) {
    rec->after(30, [](HeadlessPlatform& p) {
        p.pressKey(vk::Escape);
        p.pressKey(vk::Enter);
    });
    rec->stopAfter(40);
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(played(rec->frame(31), assets().forward));
    EXPECT_TRUE(played(rec->frame(31), assets().back));
    EXPECT_EQ(highlighted(31, mainRowYs), "SINGLE PLAYER");  // drawn in that same frame
    EXPECT_EQ(highlighted(40, mainRowYs), "SINGLE PLAYER");
}

// From the title through the main menu, the options, records and credits and back out, with
// held and tapped keys, checking the rows, the values, the sounds and the saved options.
TEST_F(MenusTest, NavigationThroughEveryScreenAndBack) {
    SaveData& s = tg().game.save;
    rec->tap(10, vk::Space);  // 11: main menu
    // Held in 21..60: moves in 21, 31, 41, 51; with the fifth row also in 61, so it comes
    // round to SINGLE PLAYER just the same.
    rec->hold(20, mainRowYs.size() == 5 ? 70 : 60, vk::Down);
    rec->after(70, [](HeadlessPlatform& p) {
        p.setKeyHeld(vk::Up, true);
        p.setKeyHeld(vk::Down, true);
    });
    rec->after(71, [](HeadlessPlatform& p) {
        p.setKeyHeld(vk::Up, false);
        p.setKeyHeld(vk::Down, false);
    });                            // 71: down wins over up
    rec->tap(80, vk::Down);        // 81: OPTIONS
    rec->tap(90, vk::Enter);       // 91: options, on BACK
    rec->tap(100, vk::Down);       // 101: wraps to MUSIC
    rec->tap(110, vk::Left);       // 111: music off
    rec->tap(120, vk::Right);      // 121: on
    rec->tap(130, vk::RightCtrl);  // 131: off again, by Select
    rec->tap(140, vk::Down);       // 141: BACKGROUND
    rec->tap(150, vk::Right);      // 151: off
    rec->tap(160, vk::Down);       // 161: PLAYER ONE
    rec->tap(170, vk::Left);       // 171: CURS CTRL -> WASD SPC
    rec->tap(180, vk::Left);       // 181: wraps to JOYPAD 2
    rec->tap(190, vk::Right);      // 191: wraps to WASD SPC
    rec->tap(200, vk::Down);       // 201: PLAYER TWO
    rec->after(210, [](HeadlessPlatform& p) {
        p.setKeyHeld(vk::Up, true);
        p.setKeyHeld(vk::Right, true);
    });
    rec->after(211, [](HeadlessPlatform& p) {
        p.setKeyHeld(vk::Up, false);
        p.setKeyHeld(vk::Right, false);
    });                         // 211: up wins over right: PLAYER ONE, unchanged
    rec->tap(220, vk::Down);    // 221: PLAYER TWO
    rec->tap(230, vk::Down);    // 231: RECORDS
    rec->tap(240, vk::Left);    // 241: nothing to change here, and no sound
    rec->tap(250, vk::Space);   // 251: records screen
    rec->tap(260, vk::Escape);  // 261: back to the options, on RECORDS
    rec->tap(270, vk::Down);    // 271: CREDITS
    rec->tap(280, vk::Enter);   // 281: credits screen
    rec->tap(290, vk::Space);   // 291: back, on CREDITS
    int schemeP2Before = -1, schemeP2After = -1;
    rec->tap(300, vk::Escape);  // 301: main menu, on OPTIONS
    rec->after(301, [&](HeadlessPlatform&) { schemeP2Before = s.controlSchemeP2; });
    rec->after(302, [&](HeadlessPlatform&) { schemeP2After = s.controlSchemeP2; });
    rec->tap(310, vk::Escape);  // 311: title
    rec->tap(320, vk::Escape);  // 321: quit
    EXPECT_EQ(run(), MenuResult::Quit);

    // Main menu, with held and tapped directions.
    struct Row {
        int frame;
        std::string text;
    };
    std::vector<Row> mainMenuRows{{11, "SINGLE PLAYER"}, {20, "SINGLE PLAYER"},
                                  {21, "TWO PLAYER BATTLE"}, {30, "TWO PLAYER BATTLE"},
                                  {31, "OPTIONS"}};
#if QUINDLE_ONLINE
    mainMenuRows.insert(mainMenuRows.end(),
                        {{41, "ONLINE BATTLE"}, {51, "BACK"}, {61, "SINGLE PLAYER"}});
    const int onBack = 51;
#else
    mainMenuRows.insert(mainMenuRows.end(), {{41, "BACK"}, {51, "SINGLE PLAYER"}});
    const int onBack = 41;
#endif
    mainMenuRows.insert(mainMenuRows.end(), {{70, "SINGLE PLAYER"},
                                             {71, "TWO PLAYER BATTLE"},
                                             {81, "OPTIONS"},
                                             {302, "OPTIONS"}});
    for (const Row& r : mainMenuRows) {
        EXPECT_EQ(highlighted(r.frame, mainRowYs), r.text) << "frame " << r.frame;
    }
    EXPECT_EQ(lineAt(rec->frame(onBack), assets(), 382).x, 303);
    EXPECT_EQ(text(10, 334), "");
    EXPECT_EQ(text(312, 334), "");  // back on the title

    // Options rows and values.
    const Frame& first = rec->frame(92);
    const std::vector<std::string> rows = {
        "MUSIC      ON",       "BACKGROUND ON", "PLAYER ONE CURS CTRL",
        "PLAYER TWO WASD SPC", "RECORDS",       "CREDITS"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const Line line = lineAt(first, assets(), optionRowYs[i]);
        EXPECT_EQ(line.text, rows[i]);
        EXPECT_EQ(line.x, 239);
    }
    EXPECT_EQ(lineAt(first, assets(), 394).x, 303);
    for (const Row& r : std::vector<Row>{{92, "BACK"},
                                         {101, "MUSIC      ON"},
                                         {111, "MUSIC      OFF"},
                                         {121, "MUSIC      ON"},
                                         {131, "MUSIC      OFF"},
                                         {141, "BACKGROUND ON"},
                                         {151, "BACKGROUND OFF"},
                                         {161, "PLAYER ONE CURS CTRL"},
                                         {171, "PLAYER ONE WASD SPC"},
                                         {181, "PLAYER ONE JOYPAD 2"},
                                         {191, "PLAYER ONE WASD SPC"},
                                         {201, "PLAYER TWO WASD SPC"},
                                         {211, "PLAYER ONE WASD SPC"},
                                         {231, "RECORDS"},
                                         {241, "RECORDS"},
                                         {262, "RECORDS"},
                                         {271, "CREDITS"},
                                         {292, "CREDITS"}}) {
        EXPECT_EQ(highlighted(r.frame, optionRowYs), r.text) << "frame " << r.frame;
    }
    // The background option acts at once.
    EXPECT_TRUE(drewImage(rec->frame(150), assets().tilebag));
    EXPECT_FALSE(drewImage(rec->frame(152), assets().tilebag));

    // Records and credits.
    EXPECT_EQ(text(251, 440), "0 PERCENT");
    EXPECT_TRUE(drewImage(rec->frame(251), assets().records));
    const Frame& credits = rec->frame(282);
    const std::vector<std::pair<int, std::string>> creditLines = {
        {290, "PROGRAMMING"},         {302, "VELMARO GAME TEAM"}, {338, "TESTING"},
        {350, "VELMARO PLAYTESTERS"}, {362, "OPEN BETA PLAYERS"}, {398, notice},
        {410, "WWW.VELMARO.EXAMPLE"},
    };
    for (const auto& [y, line] : creditLines) EXPECT_EQ(textAt(credits, assets(), y), line);
    EXPECT_EQ(textAt(credits, assets(), 465), "");  // no notice at the foot here

    // Sounds: menu for moves (and for value changes on the first four option rows only),
    // forward for every Select, back for every Esc.
    std::set<int> menuSounds{21,  31,  41,  51,  71,  81,  101, 111, 121, 141,
                             151, 161, 171, 181, 191, 201, 211, 221, 231, 271};
    if (mainRowYs.size() == 5) menuSounds.insert(61);
    EXPECT_EQ(framesPlaying(assets().menu), menuSounds);
    EXPECT_EQ(framesPlaying(assets().forward), (std::set<int>{11, 91, 131, 251, 281, 291}));
    EXPECT_EQ(framesPlaying(assets().back), (std::set<int>{261, 301, 311, 321}));

    // Both players ended on WASD in the options; the first main-menu frame moved player two.
    EXPECT_EQ(schemeP2Before, 0);
    EXPECT_EQ(schemeP2After, 1);
    EXPECT_EQ(s.musicOn, 0);
    EXPECT_EQ(s.backgroundOn, 0);
    EXPECT_EQ(s.controlSchemeP1, 0);
    EXPECT_EQ(s.controlSchemeP2, 1);
}

TEST_F(MenusTest, EqualSchemesOtherThanWasdMovePlayerTwoToWasd) {
    tg().game.save.controlSchemeP1 = 3;
    tg().game.save.controlSchemeP2 = 3;
    rec->tap(10, vk::Space);
    rec->stopAfter(12);
    run();
    EXPECT_EQ(tg().game.save.controlSchemeP1, 3);
    EXPECT_EQ(tg().game.save.controlSchemeP2, 0);
}

TEST_F(MenusTest, OptionsOutOfRangeAreShownAsFoundAndStepBackIntoRange) {
    SaveData& s = tg().game.save;
    s.musicOn = 7;
    s.backgroundOn = -1;
    s.controlSchemeP1 = 7;
    s.controlSchemeP2 = INT32_MIN;
    // Into the options, then MUSIC right, BACKGROUND right, PLAYER ONE right, PLAYER TWO left.
    taps({vk::Space, vk::Down, vk::Down, vk::Enter, vk::Down, vk::Right, vk::Down, vk::Right,
          vk::Down, vk::Right, vk::Down, vk::Left});
    rec->stopAfter(125);
    run();
    EXPECT_EQ(text(42, 310), "MUSIC      OFF");
    EXPECT_EQ(text(42, 322), "BACKGROUND OFF");
    EXPECT_EQ(text(42, 334), "PLAYER ONE");  // no label for a scheme no control answers to
    EXPECT_FALSE(drewImage(rec->frame(42), assets().tilebag));
    EXPECT_EQ(s.musicOn, 1);
    EXPECT_EQ(s.backgroundOn, 1);
    EXPECT_EQ(s.controlSchemeP1, 0);  // 8 is above 3: wraps to 0
    EXPECT_EQ(s.controlSchemeP2, 6);  // below 0: wraps to 6, with no overflow on the way
}

// Player two's row steps through the keys, the joypads and the computer's three levels.
TEST_F(MenusTest, PlayerTwoStepsThroughTheComputersLevels) {
    SaveData& s = tg().game.save;
    s.controlSchemeP1 = 1;
    s.controlSchemeP2 = 0;
    // Into the options, down to PLAYER TWO (frame 81), seven times right, once left, out.
    taps({vk::Space, vk::Down, vk::Down, vk::Enter, vk::Down, vk::Down, vk::Down, vk::Down,
          vk::Right, vk::Right, vk::Right, vk::Right, vk::Right, vk::Right, vk::Right, vk::Left,
          vk::Escape});
    int32_t afterMainMenu = -1;
    rec->after(173, [&](HeadlessPlatform&) { afterMainMenu = s.controlSchemeP2; });
    rec->stopAfter(175);
    run();
    const char* labels[] = {"CURS CTRL", "JOYPAD 1", "JOYPAD 2", "CPU EASY",
                            "CPU NORM",  "CPU HARD", "WASD SPC", "CPU HARD"};
    for (int i = 0; i < 8; ++i) {
        const int frame = 92 + 10 * i;
        // The text reader drops a trailing space; the labels keep theirs on screen.
        EXPECT_EQ(text(frame, 346), std::string("PLAYER TWO ") + labels[i]) << "frame " << frame;
    }
    EXPECT_EQ(afterMainMenu, SchemeComputerHard);
    EXPECT_EQ(s.controlSchemeP1, 1);
}

// A computer's scheme has no keys to share: the main menu leaves it alone, and in player one's
// place (an edited save file) it shows no label and reads no input.
TEST_F(MenusTest, TheComputerIsNeverMovedOffPlayerTwo) {
    SaveData& s = tg().game.save;
    s.controlSchemeP1 = SchemeComputerNorm;
    s.controlSchemeP2 = SchemeComputerNorm;
    taps({vk::Space, vk::Down, vk::Down, vk::Enter});
    rec->stopAfter(45);
    run();
    EXPECT_EQ(s.controlSchemeP2, SchemeComputerNorm);
    EXPECT_EQ(text(43, 334), "PLAYER ONE");
    EXPECT_EQ(text(43, 346), "PLAYER TWO CPU NORM");
}

TEST_F(MenusTest, SelectOnAPlayRowSetsTheModeFadesOutAndStartsARound) {
    struct Case {
        std::vector<int> keys;
        int32_t mode;
        std::string row;
    };
    const Case cases[] = {
        {{vk::Space, vk::Enter}, SinglePlayer, "SINGLE PLAYER"},
        {{vk::Space, vk::Down, vk::Space}, TwoPlayerBattle, "TWO PLAYER BATTLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        restart();
        tg().game.gameMode = c.mode == SinglePlayer ? TwoPlayerBattle : SinglePlayer;
        const int chosen = taps(c.keys);
        rec->after(chosen + 20, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });

        EXPECT_EQ(run(), MenuResult::StartRound);
        EXPECT_EQ(tg().game.gameMode, c.mode);
        ASSERT_EQ(rec->count(), chosen + 51 + 1);
        for (int f = chosen + 1; f <= chosen + 51; ++f) {
            EXPECT_EQ(highlighted(f, mainRowYs), c.row) << "frame " << f;
        }
        EXPECT_GE(overlayOf(rec->frame(chosen + 51))->alpha, 1.0f);
        for (const DrawCall& d : rec->frame(chosen + 52).draws) EXPECT_EQ(d.op, DrawCall::Clear);
        EXPECT_EQ(tg().platform.keyHit(vk::Escape), 0);
    }
}

#if QUINDLE_ONLINE
// ONLINE BATTLE opens a screen in the main menu's style and places; its rows host, join or
// list the replays, or go back to the main menu on ONLINE BATTLE.
TEST_F(MenusTest, OnlineBattleRowOpensHostJoinReplaysAndBack) {
    rec->tap(10, vk::Space);    // 11: main menu
    rec->tap(20, vk::Up);       // 21: wraps to BACK
    rec->tap(30, vk::Up);       // 31: ONLINE BATTLE
    rec->tap(40, vk::Enter);    // 41: the online screen, on HOST A GAME
    rec->tap(50, vk::Down);     // 51: JOIN A GAME
    rec->tap(60, vk::Down);     // 61: REPLAYS
    rec->tap(70, vk::Down);     // 71: BACK
    rec->tap(80, vk::Down);     // 81: wraps to HOST A GAME
    rec->tap(90, vk::Up);       // 91: wraps to BACK
    rec->tap(100, vk::Space);   // 101: main menu, on ONLINE BATTLE
    rec->tap(110, vk::Enter);   // 111: the online screen again
    rec->tap(120, vk::Escape);  // 121: main menu, on ONLINE BATTLE
    rec->stopAfter(125);
    EXPECT_EQ(run(), std::nullopt);

    struct Row {
        int frame;
        std::string mainRow, onlineRow;
    };
    const Row rows[] = {
        {21, "BACK", ""},
        {31, "ONLINE BATTLE", ""},
        {42, "", "HOST A GAME"},  // frame 41 drew both, as every change to a later screen does
        {51, "", "JOIN A GAME"},
        {61, "", "REPLAYS"},
        {71, "", "BACK"},
        {81, "", "HOST A GAME"},
        {91, "", "BACK"},
        {102, "ONLINE BATTLE", ""},
        {112, "", "HOST A GAME"},
        {122, "ONLINE BATTLE", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        if (!r.mainRow.empty()) {
            EXPECT_EQ(highlighted(r.frame, mainRowYs), r.mainRow);
            EXPECT_EQ(text(r.frame, 370), "ONLINE BATTLE");
        } else {
            EXPECT_EQ(highlighted(r.frame, onlineRowYs), r.onlineRow);
            EXPECT_EQ(text(r.frame, 334), "HOST A GAME");
            EXPECT_EQ(text(r.frame, 346), "JOIN A GAME");
            EXPECT_EQ(text(r.frame, 358), "REPLAYS");  // in OPTIONS' place
            EXPECT_EQ(text(r.frame, 382), "BACK");
            EXPECT_EQ(text(r.frame, 370), "");
            EXPECT_EQ(lineAt(rec->frame(r.frame), assets(), 334).x, 275);  // centred: 11 characters
        }
    }
    EXPECT_EQ(framesPlaying(assets().menu), (std::set<int>{21, 31, 51, 61, 71, 81, 91}));
    EXPECT_EQ(framesPlaying(assets().forward), (std::set<int>{11, 41, 101, 111}));
    EXPECT_EQ(framesPlaying(assets().back), (std::set<int>{121}));
}

TEST_F(MenusTest, HostAndJoinLeaveTheMenusWithTheirRowShownInTheFade) {
    struct Case {
        std::vector<int> keys;
        MenuResult result;
        std::string row;
    };
    const Case cases[] = {
        {{vk::Space, vk::Up, vk::Up, vk::Enter, vk::Enter}, MenuResult::HostOnline, "HOST A GAME"},
        {{vk::Space, vk::Up, vk::Up, vk::Space, vk::Down, vk::RightCtrl}, MenuResult::JoinOnline,
         "JOIN A GAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        restart();
        const int32_t mode = tg().game.gameMode;
        const int chosen = taps(c.keys);
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(tg().game.gameMode, mode);  // a local round's mode stays as it was
        ASSERT_EQ(rec->count(), chosen + 51 + 1);
        for (int f = chosen + 1; f <= chosen + 51; ++f) {
            EXPECT_EQ(highlighted(f, onlineRowYs), c.row) << "frame " << f;
        }
    }
}
// REPLAYS leaves at once, with no fade (the list stands on the same backdrop), and the menus
// opened again for the way back start on REPLAYS under the title already shown, with no
// plane sound and no fade from black.
TEST_F(MenusTest, ReplaysLeavesAtOnceAndTheWayBackOpensOnIt) {
    const int chosen = taps({vk::Space, vk::Up, vk::Up, vk::Enter, vk::Down, vk::Down, vk::Space});
    EXPECT_EQ(run(), MenuResult::WatchReplays);
    EXPECT_EQ(rec->count(), chosen);
    EXPECT_EQ(highlighted(chosen, onlineRowYs), "REPLAYS");
    EXPECT_EQ(tg().platform.keyHit(vk::Space), 0);

    restart();
    rec->tap(10, vk::Escape);  // 11: main menu, on ONLINE BATTLE
    rec->stopAfter(12);
    EXPECT_EQ(run(MenuEntry::Replays), std::nullopt);
    for (int f = 1; f <= 10; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(highlighted(f, onlineRowYs), "REPLAYS");
        const DrawCall* overlay = overlayOf(rec->frame(f));
        EXPECT_TRUE(overlay == nullptr || overlay->alpha <= 0.0f);
        bool titleWhole = false;
        for (const DrawCall& d : rec->frame(f).draws) {
            titleWhole |= d.op == DrawCall::Image && d.image == assets().title && d.alpha == 1.0f;
        }
        EXPECT_TRUE(titleWhole);
    }
    EXPECT_TRUE(framesPlaying(assets().plane).empty());
    EXPECT_EQ(highlighted(12, mainRowYs), "ONLINE BATTLE");
}
#endif

TEST_F(MenusTest, EitherJoypadSelectsWithItsButtonAndMovesWithItsStick) {
    // From the title: the button opens the main menu (read in frame 11), the sticks are pushed
    // for frame 21 only, and the button chooses the row (frame 31).
    struct Case {
        const char* what;
        int selectPort;
        float x1, y1, x2, y2;  // the sticks of pads 1 and 2 in frame 21
        int32_t mode;
        std::string row;
    };
    const Case cases[] = {
        {"pad 1 down", 0, 0, 0.9f, 0, 0, TwoPlayerBattle, "TWO PLAYER BATTLE"},
        {"pad 2 down", 1, 0, 0, 0, 0.9f, TwoPlayerBattle, "TWO PLAYER BATTLE"},
        {"pad 2 selects, pad 1 moves", 1, 0, 0.9f, 0, 0, TwoPlayerBattle, "TWO PLAYER BATTLE"},
        {"down on one, up on the other: down wins", 0, 0, -0.9f, 0, 0.9f, TwoPlayerBattle,
         "TWO PLAYER BATTLE"},
        {"under half way does not move", 0, 0, 0.4f, 0, 0.4f, SinglePlayer, "SINGLE PLAYER"},
        {"sideways does not move the main menu", 0, 0.9f, 0, -0.9f, 0, SinglePlayer,
         "SINGLE PLAYER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(2);
        tg().game.gameMode = c.mode == SinglePlayer ? TwoPlayerBattle : SinglePlayer;
        rec->after(10, [&c](HeadlessPlatform& p) { p.addJoyHits(c.selectPort, 0, 1); });
        rec->after(20, [&c](HeadlessPlatform& p) {
            p.setJoyAxes(0, c.x1, c.y1);
            p.setJoyAxes(1, c.x2, c.y2);
        });
        rec->after(21, [](HeadlessPlatform& p) {
            p.setJoyAxes(0, 0, 0);
            p.setJoyAxes(1, 0, 0);
        });
        rec->after(30, [&c](HeadlessPlatform& p) { p.addJoyHits(c.selectPort, 0, 1); });
        rec->after(50, [](HeadlessPlatform& p) { p.pressKey(vk::Escape); });

        EXPECT_EQ(run(), MenuResult::StartRound);
        EXPECT_EQ(tg().game.gameMode, c.mode);
        EXPECT_EQ(highlighted(11, mainRowYs), "SINGLE PLAYER");
        EXPECT_EQ(highlighted(21, mainRowYs), c.row);
        EXPECT_EQ(highlighted(31, mainRowYs), c.row);
        EXPECT_EQ(framesPlaying(assets().forward), (std::set<int>{11, 31}));
        EXPECT_EQ(framesPlaying(assets().menu).count(21), c.mode == TwoPlayerBattle ? 1u : 0u);
    }
}

// Opens the records screen (read in frame 71) and stops a frame later.
class RecordsTest : public MenusTest {
protected:
    const Frame& showRecords(const RecordCounters& counters) {
        tg().game.save.recordCounters = counters;
        taps({vk::Space, vk::Down, vk::Down, vk::Enter, vk::Up, vk::Up, vk::Enter});
        rec->stopAfter(72);
        run();
        return rec->frame(72);
    }
};

TEST_F(RecordsTest, SumOfAllCountersAsAPercentage) {
    RecordCounters caps{};
    caps.fill(lineCounterCap);
    caps[SpecialBagsFired] = specialBagsFiredCap;
    caps[SinglePlayerWins] = singlePlayerWinsCap;
    RecordCounters oneShort = caps;
    oneShort[SpecialBagsFired] = specialBagsFiredCap - 1;
    RecordCounters huge{};
    huge.fill(INT32_MAX);  // 64-bit sum: 55834574822

    struct Case {
        const char* name;
        RecordCounters counters;
        std::string percent;  // y 440
        std::string hint;     // y 10
    };
    const Case cases[] = {
        {"all reached", caps, "ALL RECORDS REACHED", "AT CREDITS HOLD K AND PRESS 3"},
        {"one short", oneShort, "99 PERCENT", ""},
        {"none", RecordCounters{}, "0 PERCENT", ""},
        {"far beyond the caps", huge, "18611524940 PERCENT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const Frame& f = showRecords(c.counters);
        EXPECT_EQ(textAt(f, assets(), 440), c.percent);
        EXPECT_EQ(textAt(f, assets(), 10), c.hint);
    }
}

TEST_F(RecordsTest, OneDigitNumbersSitFourPixelsRightOfTheColumn) {
    RecordCounters c{};
    c[StackLinesFirst + 0] = 9;      // row 289, column 201
    c[LaneLinesFirst + 0] = 10;      // row 320, column 201
    c[RowLinesFirst + 5] = 7;        // row 351, column 421
    c[DiagonalLinesFirst + 2] = 10;  // row 382, column 289
    c[SpecialBagsFired] = 9;
    c[SinglePlayerWins] = 3;
    const Frame& f = showRecords(c);
    EXPECT_TRUE(glyphAt(f, assets(), 205, 289, '9'));
    EXPECT_TRUE(glyphAt(f, assets(), 201, 320, '1'));
    EXPECT_TRUE(glyphAt(f, assets(), 209, 320, '0'));
    EXPECT_TRUE(glyphAt(f, assets(), 425, 351, '7'));
    EXPECT_TRUE(glyphAt(f, assets(), 289, 382, '1'));
    EXPECT_TRUE(glyphAt(f, assets(), 297, 382, '0'));
    EXPECT_TRUE(glyphAt(f, assets(), 249, 289, '0'));  // the zeros too, one digit each
    EXPECT_TRUE(glyphAt(f, assets(), 315, 416, '9'));
    EXPECT_EQ(textAt(f, assets(), 408), "WON 3");
    EXPECT_EQ(lineAt(f, assets(), 408).x, 370);
    EXPECT_EQ(textAt(f, assets(), 440), "16 PERCENT");  // 48 / 3

    restart();
    c[SpecialBagsFired] = 10;
    const Frame& g = showRecords(c);
    EXPECT_TRUE(glyphAt(g, assets(), 311, 416, '1'));
    EXPECT_TRUE(glyphAt(g, assets(), 319, 416, '0'));
}

TEST_F(MenusTest, HoldingKAndPressingThreeOnTheCreditsTogglesEndlessEnergy) {
    // Into the credits (read in frame 61), then K held from frame 71 on.
    taps({vk::Space, vk::Down, vk::Down, vk::Enter, vk::Up, vk::Enter});
    rec->after(70, [](HeadlessPlatform& p) { p.setKeyHeld(keyK, true); });
    std::vector<int> energy(110, -1);
    for (int f : {80, 81, 90, 91, 101}) {
        rec->after(f, [&, f](HeadlessPlatform&) { energy[f] = tg().game.endlessEnergy; });
    }
    rec->after(80, [](HeadlessPlatform& p) { p.addKeyHits(key3, 1); });
    rec->after(90, [](HeadlessPlatform& p) { p.addKeyHits(key3, 1); });
    rec->after(95, [](HeadlessPlatform& p) { p.setKeyHeld(keyK, false); });
    rec->after(100, [](HeadlessPlatform& p) { p.addKeyHits(key3, 1); });  // without K
    rec->stopAfter(105);
    run();

    EXPECT_EQ(text(62, 290), "PROGRAMMING");
    EXPECT_EQ(energy[80], 0);
    EXPECT_EQ(energy[81], 1);
    EXPECT_EQ(energy[90], 1);
    EXPECT_EQ(energy[91], 0);
    EXPECT_EQ(energy[101], 0);
    EXPECT_EQ(framesPlaying(assets().plane), (std::set<int>{1, 81, 91}));
    EXPECT_EQ(text(101, 290), "PROGRAMMING");  // nothing on screen shows the switch
}

}  // namespace
}  // namespace quindle::test
