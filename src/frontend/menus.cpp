// The title screen, main menu, options, records and credits: one loop of 60 Hz frames.
#include "frontend/menus.h"

#include <array>
#include <cstdint>
#include <string>

#include "frontend/text.h"
#include "game/screen.h"

namespace quindle {

namespace {

// Given as the x of a text, in place of a left edge in pixels.
constexpr int centred = -1;
constexpr int bright = 255;  // grey of the highlighted row and of plain text
constexpr int dim = 150;     // grey of the other rows

// Fades: the black overlay lifts in 50 frames, the title picture needs 150 to appear.
constexpr float overlayStep = 0.02f;
// Starting below zero holds the title back while the black overlay lifts: at 0.01 a frame it needs
// 50 frames to reach 0 and 100 more to reach 1.
constexpr float titleStart = -0.5f;
constexpr float titleStep = 0.01f;
constexpr int titleX = 38;
constexpr int titleY = 126;

// The prompt blinks in a cycle of 61 frames; every 20 cycles the last 5 show the high score.
constexpr int blinkFrameLast = 60;
// The frame counter runs 0 to 60, so the prompt is off for frames 0 to 20 and on for 21 to 60,
// which is 40 frames of 61.
constexpr int promptAfterFrame = 20;
constexpr int blinkCycleLast = 19;
// Cycles 0 to 14 blink the prompt; cycles 15 to 19 show the high score without blinking, 5 * 61 =
// 305 frames or about five seconds.
constexpr int highScoreFromCycle = 15;
constexpr int titleTextY = 355;

// A held direction repeats on the first frame more than this long after the last one.
constexpr int64_t directionRepeatMs = 150;
constexpr float stickThreshold = 0.5f;

constexpr int noticeY = 465;
// '\xA9' is the copyright sign, which the bitmap font draws with its own picture.
constexpr const char* noticeLine = "\xA9 VELMARO 2026";

struct Row {
    const char* text;
    int y;
};

// With online battles the main menu has a fifth row in the free place between OPTIONS and
// BACK; no other row moves.
#if QUINDLE_ONLINE
constexpr int mainRowCount = 5;
constexpr std::array<Row, mainRowCount> mainRows{{
    {"SINGLE PLAYER", 334},
    {"TWO PLAYER BATTLE", 346},
    {"OPTIONS", 358},
    {"ONLINE BATTLE", 370},
    {"BACK", 382},
}};
// The cursor is both an index into mainRows and one of these values, so the two must keep the same
// order. A row added to one needs its place in the other and in mainRowCount.
enum MainRow : int { RowSingle = 0, RowBattle = 1, RowOptions = 2, RowOnline = 3, RowMainBack = 4 };
#else
constexpr int mainRowCount = 4;
constexpr std::array<Row, mainRowCount> mainRows{{
    {"SINGLE PLAYER", 334},
    {"TWO PLAYER BATTLE", 346},
    {"OPTIONS", 358},
    {"BACK", 382},
}};
enum MainRow : int { RowSingle = 0, RowBattle = 1, RowOptions = 2, RowMainBack = 3 };
#endif

// The online battle screen: the main menu's style and places; REPLAYS in OPTIONS' place.
constexpr int onlineRowCount = 4;
constexpr std::array<Row, onlineRowCount> onlineRows{{
    {"HOST A GAME", 334},
    {"JOIN A GAME", 346},
    {"REPLAYS", 358},
    {"BACK", 382},
}};
enum OnlineRow : int { RowHost = 0, RowJoin = 1, RowReplays = 2, RowOnlineBack = 3 };

constexpr int optionRowCount = 7;
// The order carries meaning: the rows before RowRecords hold a value that left and right change,
// and RowOptionsBack is also the number of rows drawn from the options' text array.
enum OptionRow : int {
    RowMusic = 0,
    RowBackground = 1,
    RowPlayerOne = 2,
    RowPlayerTwo = 3,
    RowRecords = 4,
    RowCredits = 5,
    RowOptionsBack = 6,
};
constexpr int optionsX = 239;
constexpr int optionsFirstY = 310;
constexpr int optionsRowStep = 12;
constexpr int optionsBackY = 394;
// Schemes are stepped within 0 to count - 1, so this smaller count is what keeps the computer's
// schemes, 4 to 6, out of player one's reach.
constexpr int schemeCount = 4;           // player one's: the keys and the joypads
constexpr int playerTwoSchemeCount = 7;  // and the computer's three levels

// Records screen layout.
constexpr int recordsTotal = 300;  // the caps of all 26 counters added up
constexpr int recordsImageX = 190;
constexpr int recordsImageY = 270;
constexpr int recordsHintY = 10;
constexpr int recordsSumY = 440;
constexpr int winsX = 370;
constexpr int winsY = 408;
constexpr int specialsX = 315;
constexpr int specialsWideX = 311;
constexpr int specialsY = 416;
// With the first column at 201, a 7 is drawn at 205 and a 12 at 201. The two x values for the
// special bags differ by the same 4.
constexpr int twoDigitShift = 4;  // one-digit numbers sit this far right, to look centred
constexpr std::array<int, 6> kindColumnX{201, 245, 289, 333, 377, 421};
// One line of the table: its height and the index of the first of six counters in a row, one for
// each column of kindColumnX. Four such rows make 24 counters; the wins and the special bags are
// the other two.
struct CounterRow {
    int y;
    int firstCounter;
};
constexpr std::array<CounterRow, 4> counterRows{{
    {289, StackLinesFirst},
    {320, LaneLinesFirst},
    {351, RowLinesFirst},
    {382, DiagonalLinesFirst},
}};

std::string schemeLabel(int32_t scheme) {
    switch (scheme) {
        case SchemeWasdSpace:
            return "WASD SPC ";
        case SchemeCursorCtrl:
            return "CURS CTRL";
        case SchemeJoypad1:
            return "JOYPAD 1";
        case SchemeJoypad2:
            return "JOYPAD 2";
        case SchemeComputerEasy:
            return "CPU EASY ";
        case SchemeComputerNorm:
            return "CPU NORM ";
        case SchemeComputerHard:
            return "CPU HARD ";
        default:
            return "";  // a scheme from the save file that no control answers to
    }
}

// Player one is never the computer: a computer's scheme in its place reads no input.
std::string playerOneLabel(int32_t scheme) {
    return isComputerScheme(scheme) ? "" : schemeLabel(scheme);
}

// Anything but 1 reads as OFF, in step with changeOption, which turns anything but 1 into 1.
std::string onOff(int32_t option) { return option == 1 ? "ON" : "OFF"; }

// --- drawing shared by the screens and the closing fade: it only reads the game ---

void drawBackdrop(const Game& game, float titleOpacity) { drawTitleBackdrop(game, titleOpacity); }

}  // namespace

// The overlay drawn at the end of a frame leaves the colour black and its own alpha set, so the
// drawing state is reset here before the tiles. The title's opacity is put back to 1 at the end,
// so that texts drawn next do not fade with it.
void drawTitleBackdrop(const Game& game, float titleOpacity) {
    Platform& p = game.platform;
    p.clearScreen();
    resetDrawingState(p);
    if (game.save.backgroundOn == 1) {
        p.tileImage(game.assets.tilebag, game.backdrop.offsetX, game.backdrop.offsetY, 0);
    }
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(titleOpacity);
    p.drawImage(game.assets.title, titleX, titleY, 0);
    p.setDrawAlpha(1.0f);
}

void drawMenuNotice(const Game& game) {
    game.platform.setDrawColour(bright, bright, bright);
    drawText(game, noticeLine, centred, noticeY);
}

// Leaves the colour at full white, so a dim row does not darken what is drawn after it.
void drawMenuRow(const Game& game, const std::string& text, int x, int y, bool highlighted) {
    Platform& p = game.platform;
    const int grey = highlighted ? bright : dim;
    p.setDrawColour(grey, grey, grey);
    drawText(game, text, x, y);
    p.setDrawColour(bright, bright, bright);
}

// Back and select are read on each call, while a direction has to pass the repeat gate. The caller
// owns lastMoveTime and must hand in the same variable each frame, or the gate has nothing to
// measure from.
MenuKeys readMenuKeys(Platform& p, int64_t& lastMoveTime) {
    MenuKeys keys;
    keys.back = p.keyHit(vk::Escape) == 1;
    keys.select = p.keyHit(vk::Space) == 1 || p.keyHit(vk::Enter) == 1 ||
                  p.keyHit(vk::RightCtrl) == 1 || p.joyHit(0, 0) == 1 || p.joyHit(0, 1) == 1;

    // At exactly 150 ms nothing moves yet, at 151 it does. The gate looks at held keys, so it
    // spaces out quick separate taps in the same way as a held direction.
    if (p.millisecs() - lastMoveTime <= directionRepeatMs) return keys;
    const bool left = p.keyDown(vk::Left) != 0 || p.joyAxisX(0) < -stickThreshold ||
                      p.joyAxisX(1) < -stickThreshold;
    const bool right = p.keyDown(vk::Right) != 0 || p.joyAxisX(0) > stickThreshold ||
                       p.joyAxisX(1) > stickThreshold;
    const bool up = p.keyDown(vk::Up) != 0 || p.joyAxisY(0) < -stickThreshold ||
                    p.joyAxisY(1) < -stickThreshold;
    const bool down = p.keyDown(vk::Down) != 0 || p.joyAxisY(0) > stickThreshold ||
                      p.joyAxisY(1) > stickThreshold;
    // Only one direction is reported, tried in the order down, up, right, left: a stick pushed
    // down and left moves the cursor down and changes no option.
    if (down) {
        keys.direction = DirDown;
    } else if (up) {
        keys.direction = DirUp;
    } else if (right) {
        keys.direction = DirRight;
    } else if (left) {
        keys.direction = DirLeft;
    }
    // The clock restarts only when a direction was found, so after a pause the first press acts at
    // once.
    if (keys.direction != NoDirection) lastMoveTime = p.millisecs();
    return keys;
}

namespace {

// Covers the whole screen, so it has to be the last thing drawn before the frame is shown. It does
// not restore the colour or alpha it sets.
void drawOverlay(const Game& game, float opacity) {
    Platform& p = game.platform;
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(opacity);
    p.setDrawColour(0, 0, 0);
    p.drawRect(0, 0, screenWidth, screenHeight);
}

// The prompt once the title has fully faded in, and the high score in the last cycles.
void drawTitleTexts(const Game& game, float titleOpacity, int blinkFrame, int blinkCycle) {
    // The exact comparison works because frame() clamps the opacity to exactly 1.0f, and the entry
    // from the replays sets that same value.
    if (titleOpacity != 1.0f) return;
    game.platform.setDrawColour(bright, bright, bright);
    if (blinkFrame > promptAfterFrame && blinkCycle < highScoreFromCycle) {
        drawText(game, "PRESS SPACE OR FIRE BUTTON", centred, titleTextY);
    }
    if (blinkCycle >= highScoreFromCycle) {
        drawText(game,
                 "HIGH " + std::to_string(game.save.highScore) + " " + game.save.highScoreName,
                 centred, titleTextY);
    }
}

void drawMainRows(const Game& game, int cursor) {
    for (int row = 0; row < mainRowCount; ++row) {
        drawMenuRow(game, mainRows[row].text, centred, mainRows[row].y, row == cursor);
    }
}

void drawOnlineRows(const Game& game, int cursor) {
    for (int row = 0; row < onlineRowCount; ++row) {
        drawMenuRow(game, onlineRows[row].text, centred, onlineRows[row].y, row == cursor);
    }
}

void drawRecords(const Game& game) {
    Platform& p = game.platform;
    const RecordCounters& c = game.save.recordCounters;
    p.setDrawColour(bright, bright, bright);
    // Counters come from the file as found; their sum is taken in 64 bits.
    int64_t sum = 0;
    // The 26 counters have caps adding up to 300, so a third of the sum is the percentage, rounded
    // down: 200 gives 66 and 299 gives 99.
    for (const int32_t value : c) sum += value;

    p.setBlendMode(BlendMode::Alpha);
    p.drawImage(game.assets.records, recordsImageX, recordsImageY, 0);
    if (sum == recordsTotal) {
        drawText(game, "AT CREDITS HOLD K AND PRESS 3", centred, recordsHintY);
        drawText(game, "ALL RECORDS REACHED", centred, recordsSumY);
    } else {
        drawText(game, std::to_string(sum / 3) + " PERCENT", centred, recordsSumY);
    }
    drawText(game, "WON " + std::to_string(c[SinglePlayerWins]), winsX, winsY);
    const int32_t specials = c[SpecialBagsFired];
    drawText(game, std::to_string(specials), specials >= 10 ? specialsWideX : specialsX,
             specialsY);
    for (const CounterRow& row : counterRows) {
        for (size_t kind = 0; kind < kindColumnX.size(); ++kind) {
            // The third column of the lanes' row, for example, reads the counter at LaneLinesFirst
            // + 2.
            const int32_t value = c[static_cast<size_t>(row.firstCounter) + kind];
            const int x = kindColumnX[kind] + (value >= 10 ? 0 : twoDigitShift);
            drawText(game, std::to_string(value), x, row.y);
        }
    }
}

void drawCredits(const Game& game) {
    game.platform.setDrawColour(bright, bright, bright);
    drawText(game, "PROGRAMMING", centred, 290);
    drawText(game, "VELMARO GAME TEAM", centred, 302);
    drawText(game, "TESTING", centred, 338);
    drawText(game, "VELMARO PLAYTESTERS", centred, 350);
    drawText(game, "OPEN BETA PLAYERS", centred, 362);
    drawText(game, noticeLine, centred, 398);
    drawText(game, studioWebAddress, centred, 410);
}

// A small state machine: screen_ picks the method that draws and acts, and the input read once a
// frame is shared by the screens through select_, back_ and menuDirection_. An object serves for
// one run, since nothing sets leaving_ back to false.
class Menus {
public:
    explicit Menus(Game& game) : game_(game), p_(game.platform) {}

    MenuResult run(MenuEntry entry) {
        if (entry == MenuEntry::Replays) {
            // Back from the list of replays, which stood on this same backdrop: the title
            // is already there and the drift goes on as it was.
            screen_ = OnlineMenu;
            menuCursor_ = RowReplays;
            titleOpacity_ = 1.0f;
            overlayOpacity_ = 0.0f;
        } else {
            p_.playSound(game_.assets.plane);
            game_.backdrop.direction = p_.randomInt(0, driftDirections - 1);
        }
        // Counting from now makes a direction still held on entry wait out the repeat time before
        // it moves the cursor.
        lastMoveTime_ = p_.millisecs();
        p_.flushInput();

        while (!leaving_) frame();
        // Without the fade the last picture is left standing, so the list of replays can carry on
        // over the same backdrop.
        if (fades_) {
            closingFade();
        } else {
            resetDrawingState(p_);
            p_.flushInput();
        }
        return result_;
    }

private:
    // One frame in a fixed order: counters, backdrop, input, sounds, the current screen, overlay.
    // The screens draw and act in the same call, so the backdrop must already be there and the
    // input already read.
    void frame() {
        overlayOpacity_ -= overlayStep;
        titleOpacity_ += titleStep;
        if (titleOpacity_ > 1.0f) titleOpacity_ = 1.0f;

        if (++blinkFrame_ > blinkFrameLast) {
            blinkFrame_ = 0;
            ++blinkCycle_;
        }
        // Away from the title the cycle is held at 0, so a return to it begins with the prompt and
        // not with the high score.
        if (blinkCycle_ > blinkCycleLast || screen_ != TitleScreen) blinkCycle_ = 0;

        stepBackgroundDrift(game_);
        drawBackdrop(game_, titleOpacity_);
        // The credits draw the same notice among their own lines, so it is left out at the bottom
        // there.
        if (screen_ != CreditsScreen) drawMenuNotice(game_);

        readInput();
        playInputSounds();

        // A change to a later screen is drawn in this same frame, one to an earlier screen
        // from the next.
        if (screen_ == TitleScreen) titleScreen();
        if (screen_ == MainMenu) mainMenu();
        if (screen_ == OptionsMenu) optionsMenu();
        if (screen_ == RecordsScreen) recordsScreen();
        if (screen_ == CreditsScreen) creditsScreen();
        if (screen_ == OnlineMenu) onlineMenu();

        drawOverlay(game_, overlayOpacity_);
        p_.presentFrame(Present::Paced);
    }

    // --- input ---

    void readInput() {
        const MenuKeys keys = readMenuKeys(p_, lastMoveTime_);
        back_ = keys.back;
        select_ = keys.select;
        menuDirection_ = keys.direction;
    }

    bool vertical() const { return menuDirection_ == DirUp || menuDirection_ == DirDown; }

    // Sounds come before the screen acts, so a press that changes the screen still sounds.
    void playInputSounds() {
        if (menuDirection_ != NoDirection) {
            // Mirrors what the screens do with a direction: left and right sound only on the four
            // option rows that hold a value, and directions on the title, records and credits are
            // silent. A change to which rows react has to be made here too.
            const bool moves = ((screen_ == MainMenu || screen_ == OnlineMenu) && vertical()) ||
                               (screen_ == OptionsMenu && (vertical() || menuCursor_ < RowRecords));
            if (moves) p_.playSound(game_.assets.menu);
        }
        if (select_) p_.playSound(game_.assets.forward);
        if (back_) p_.playSound(game_.assets.back);
    }

    // Marks this frame's input as used. It matters wherever a later check in the same frame, in
    // the same method or in the next screen's, would otherwise act on the same press again.
    void spendInput() {
        select_ = false;
        back_ = false;
        menuDirection_ = NoDirection;
    }

    // Wraps at both ends: with seven rows, up from 0 goes to 6 and down from 6 to 0. The screens
    // call it before looking at select_, so a direction and a select in one frame act on the new
    // row.
    void moveCursor(int rows) {
        if (menuDirection_ == DirUp) --menuCursor_;
        if (menuDirection_ == DirDown) ++menuCursor_;
        if (menuCursor_ < 0) menuCursor_ = rows - 1;
        if (menuCursor_ > rows - 1) menuCursor_ = 0;
    }

    // Only asks for the end: the current frame is still finished and shown before run() sees
    // leaving_. The screen stays as it is so that the closing fade can draw it, and spending the
    // input stops a back pressed in the same frame from changing it.
    void leave(MenuResult result, bool fades = true) {
        result_ = result;
        leaving_ = true;
        fades_ = fades;
        spendInput();
    }

    // Restarting the blink frame gives the title 20 frames or so without the prompt; the cycle
    // needs no reset here because frame() holds it at 0 on the other screens.
    void showTitle() {
        screen_ = TitleScreen;
        menuCursor_ = 0;
        blinkFrame_ = 0;
        spendInput();
    }

    // --- the screens ---

    void titleScreen() {
        drawTitleTexts(game_, titleOpacity_, blinkFrame_, blinkCycle_);
        if (select_) {
            screen_ = MainMenu;
            menuCursor_ = 0;
            // mainMenu() runs next in this same frame with the cursor on its first row; with the
            // press unspent it would start a single player round at once.
            spendInput();
        }
        if (back_) leave(MenuResult::Quit);
    }

    void mainMenu() {
        moveCursor(mainRowCount);
        drawMainRows(game_, menuCursor_);
        if (select_) {
            switch (menuCursor_) {
                case RowSingle:
                    game_.gameMode = SinglePlayer;
                    leave(MenuResult::StartRound);
                    break;
                case RowBattle:
                    game_.gameMode = TwoPlayerBattle;
                    leave(MenuResult::StartRound);
                    break;
                case RowOptions:
                    screen_ = OptionsMenu;
                    // The cursor starts on BACK, so a second press of the same button returns
                    // without changing an option.
                    menuCursor_ = RowOptionsBack;
                    spendInput();
                    break;
#if QUINDLE_ONLINE
                case RowOnline:
                    screen_ = OnlineMenu;
                    menuCursor_ = RowHost;
                    spendInput();
                    break;
#endif
                default:
                    showTitle();
                    break;
            }
        }
        // Each choice above has spent the input, so when select and back come in one frame the
        // choice wins.
        if (back_) showTitle();
        if (leaving_) return;
        // Both players on one scheme would fight over the same controls: player two moves.
        // The computer has no controls to fight over, whatever player one's scheme reads.
        SaveData& s = game_.save;
        if (s.controlSchemeP1 == s.controlSchemeP2 && !isComputerScheme(s.controlSchemeP2)) {
            // Two players on WASD leave player two on the cursor keys; two on any other shared
            // scheme, a joypad for example, leave player two on WASD. This runs in the main menu
            // only, so the options screen may show both on one scheme until the player goes back.
            s.controlSchemeP2 =
                s.controlSchemeP1 == SchemeWasdSpace ? SchemeCursorCtrl : SchemeWasdSpace;
        }
    }

    void onlineMenu() {
        moveCursor(onlineRowCount);
        drawOnlineRows(game_, menuCursor_);
        if (select_) {
            switch (menuCursor_) {
                case RowHost:
                    leave(MenuResult::HostOnline);
                    break;
                case RowJoin:
                    leave(MenuResult::JoinOnline);
                    break;
                case RowReplays:
                    // No fade: a later run entered with MenuEntry::Replays starts with the title
                    // fully shown, so the picture does not jump.
                    leave(MenuResult::WatchReplays, false);
                    break;
                default:
                    backToMainMenu();
                    break;
            }
        }
        if (back_) backToMainMenu();
    }

    void backToMainMenu() {
        screen_ = MainMenu;
#if QUINDLE_ONLINE
        // The row exists only in a build with online battles, hence the condition around it.
        menuCursor_ = RowOnline;
#endif
        spendInput();
    }

    static void stepScheme(int32_t& scheme, int step, int count) {
        // 64-bit, so a scheme read from the file near the integer limit cannot overflow.
        int64_t next = static_cast<int64_t>(scheme) + step;
        // With a count of 7, stepping back from 0 gives 6 and stepping on from 6 gives 0. A value
        // from outside the range comes back into it with one step: 2147483647 plus 1 goes to 0,
        // and -5 plus 1 goes to 6.
        if (next < 0) next = count - 1;
        if (next > count - 1) next = 0;
        scheme = static_cast<int32_t>(next);
    }

    // Select counts as a step to the right, but a left in the same frame wins. It changes the save
    // data in place and runs before the rows' texts are built, so the new value shows in this
    // frame. On the rows without a value it does nothing and leaves the select to optionsMenu.
    void changeOption() {
        const bool left = menuDirection_ == DirLeft;
        if (!left && menuDirection_ != DirRight && !select_) return;
        SaveData& s = game_.save;
        switch (menuCursor_) {
            case RowMusic:
                s.musicOn = s.musicOn == 1 ? 0 : 1;
                break;
            case RowBackground:
                s.backgroundOn = s.backgroundOn == 1 ? 0 : 1;
                break;
            case RowPlayerOne:
                stepScheme(s.controlSchemeP1, left ? -1 : 1, schemeCount);
                break;
            case RowPlayerTwo:
                stepScheme(s.controlSchemeP2, left ? -1 : 1, playerTwoSchemeCount);
                break;
            default:
                break;
        }
    }

    void optionsMenu() {
        moveCursor(optionRowCount);
        changeOption();

        const SaveData& s = game_.save;
        // Holds the six rows above BACK, in the order of OptionRow. BACK is drawn apart because it
        // is centred and stands two row steps below CREDITS, at 394 against 370.
        const std::array<std::string, RowOptionsBack> texts{
            "MUSIC      " + onOff(s.musicOn),
            "BACKGROUND " + onOff(s.backgroundOn),
            "PLAYER ONE " + playerOneLabel(s.controlSchemeP1),
            "PLAYER TWO " + schemeLabel(s.controlSchemeP2),
            "RECORDS",
            "CREDITS",
        };
        for (int row = 0; row < RowOptionsBack; ++row) {
            drawMenuRow(game_, texts[row], optionsX, optionsFirstY + optionsRowStep * row,
                        row == menuCursor_);
        }
        drawMenuRow(game_, "BACK", centred, optionsBackY, menuCursor_ == RowOptionsBack);

        if (select_) {
            if (menuCursor_ == RowRecords) {
                screen_ = RecordsScreen;
                menuCursor_ = 0;
                // recordsScreen() still runs in this frame and leaves on select or back, so an
                // unspent press would close the screen as it opens. The credits need the same.
                spendInput();
            } else if (menuCursor_ == RowCredits) {
                screen_ = CreditsScreen;
                menuCursor_ = 0;
                spendInput();
            } else if (menuCursor_ == RowOptionsBack) {
                screen_ = MainMenu;
                menuCursor_ = RowOptions;
                spendInput();
            }
        }
        // Nothing has to be spent here: mainMenu() has had its turn in this frame, and the next
        // frame reads the input afresh.
        if (back_) {
            screen_ = MainMenu;
            menuCursor_ = RowOptions;
        }
    }

    void recordsScreen() {
        drawRecords(game_);

        // Either press goes back, with the cursor put on the row the player came from.
        if (select_ || back_) {
            screen_ = OptionsMenu;
            menuCursor_ = RowRecords;
        }
    }

    void creditsScreen() {
        drawCredits(game_);

        // The hidden switch: the 3 key is only asked while K is held.
        if (p_.keyDown(vk::K) != 0 && p_.keyHit(vk::Digit3) == 1) {
            p_.playSound(game_.assets.plane);
            // The switch is kept in the game and not in its save data. Any value but 0 is turned
            // back to 0.
            game_.endlessEnergy = game_.endlessEnergy == 0 ? 1 : 0;
        }

        if (select_ || back_) {
            screen_ = OptionsMenu;
            menuCursor_ = RowCredits;
        }
    }

    // The chosen screen fades to black; the blink is held where it was.
    void closingFade() {
        // frame() goes on lowering this value with no floor, so after a long stay in the menus it
        // is far below zero. Without the reset the fade would first have to climb back from there.
        overlayOpacity_ = 0.0f;
        do {
            overlayOpacity_ += overlayStep;
            stepBackgroundDrift(game_);
            drawBackdrop(game_, titleOpacity_);
            // Only these three screens call leave(), so no other can be showing here, and the
            // notice below needs no check for the credits.
            if (screen_ == TitleScreen) {
                drawTitleTexts(game_, titleOpacity_, blinkFrame_, blinkCycle_);
            }
            if (screen_ == MainMenu) drawMainRows(game_, menuCursor_);
            if (screen_ == OnlineMenu) drawOnlineRows(game_, menuCursor_);
            drawMenuNotice(game_);
            drawOverlay(game_, overlayOpacity_);
            p_.presentFrame(Present::Paced);
        } while (overlayOpacity_ < 1.0f);

        // The last overlay left black and full alpha set; the state is reset, one cleared frame is
        // shown, and presses made during the fade are dropped so they do not reach what comes
        // next.
        resetDrawingState(p_);
        p_.clearScreen();
        p_.presentFrame(Present::Paced);
        p_.flushInput();
    }

    Game& game_;
    Platform& p_;

    int screen_ = TitleScreen;
    // Row of the current screen, counted from 0. Its meaning changes with screen_, so whoever
    // changes the screen sets it too.
    int menuCursor_ = 0;
    int menuDirection_ = NoDirection;
    int64_t lastMoveTime_ = 0;
    float titleOpacity_ = titleStart;
    float overlayOpacity_ = 1.0f;
    int blinkFrame_ = 0;
    int blinkCycle_ = 0;
    // The starting value is not what a caller gets by default: the loop ends only through leave(),
    // which sets the result.
    MenuResult result_ = MenuResult::StartRound;
    bool leaving_ = false;
    bool fades_ = true;
    bool select_ = false;
    bool back_ = false;
};

}  // namespace

// Each call builds a new Menus, so screen, fades and blink start over, and it returns only once
// the player has chosen and a fade, if there is one, has run out.
MenuResult runMenus(Game& game, MenuEntry entry) { return Menus(game).run(entry); }

}  // namespace quindle
