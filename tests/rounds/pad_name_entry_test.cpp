// The high-score name entered with the entering player's joypad: scripted stick and buttons,
// mixed with keys, against the name saved in save.qdl; the other player's pad is not read; the
// offered character blinks in the name row.
#include "frontend/pad_name_entry.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/round_end.h"
#include "round_fixture.h"

namespace quindle::test {
namespace {

constexpr int resultFrames = 2;  // the result, then the quiet frame before the entry
constexpr int nameX = 297, nameStepX = 15;
constexpr int firstLetterCell = 10, fullStopCell = 36;
constexpr int stickUp = -1, stickDown = 1, centred = 0;

// What happens after one entry frame shows: the stick of a port moved, its buttons pressed,
// keys typed. It is read by the next frame.
struct Step {
    std::optional<float> stick;  // a new Y position of `port`'s stick
    std::vector<int> buttons;    // presses on `port`
    std::vector<int> keys;
    int port = 0;
};
Step stick(float y, int port = 0) { return Step{y, {}, {}, port}; }
Step button(int b, int port = 0) { return Step{std::nullopt, {b}, {}, port}; }
Step key(int k) { return Step{std::nullopt, {}, {k}, 0}; }
// A push and a let-go: one step of the offered character.
std::vector<Step> push(float y, int port = 0) { return {stick(y, port), stick(centred, port)}; }

struct PadCase {
    const char* name;
    int mode;
    int schemeP1, schemeP2;
    int score1, score2;
    float stickBefore;                      // port 0's stick during the result pause
    std::vector<std::vector<Step>> script;  // joined in order
    std::string saved;
};

std::vector<Step> joined(const std::vector<std::vector<Step>>& parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
std::vector<Step> held(float y, int frames) {
    return std::vector<Step>(static_cast<size_t>(frames), stick(y));
}

using padbutton::Delete;
using padbutton::Start;
using padbutton::Take;

const PadCase padCases[] = {
    {"UpStepsOnTakeAddsDeleteRemovesStartEnds",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {{button(Take)},
      push(stickUp),
      push(stickUp),
      {button(Take)},
      {button(Delete)},
      push(stickDown),
      {button(Take)},
      {button(Start)}},
     "AB."},
    {"DownWrapsToSpaceThenFullStopAndTheThirdCharacterEnds",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {push(stickDown),
      {button(Take)},
      push(stickDown),
      {button(Take)},
      push(stickDown),
      {button(Take)}},
     " .Z"},
    // A held stick steps at once, again 24 frames later and then every 6 frames.
    {"HeldFor24FramesStepsOnce",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {held(stickUp, 24), {stick(centred)}, {button(Take)}, {key(vk::Enter)}},
     "B.."},
    {"HeldFor25FramesStepsTwice",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {held(stickUp, 25), {stick(centred)}, {button(Take)}, {key(vk::Enter)}},
     "C.."},
    {"HeldFor36FramesStepsThreeTimes",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {held(stickUp, 36), {stick(centred)}, {button(Take)}, {key(vk::Enter)}},
     "D.."},
    {"HeldFor37FramesStepsFourTimes",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {held(stickUp, 37), {stick(centred)}, {button(Take)}, {key(vk::Enter)}},
     "E.."},
    {"AStickHeldFromTheRoundStepsOnlyAfterALetGo",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     stickUp,
     // held on past the repeat delay, and still no step
     {held(stickUp, 40),
      {button(Take)},
      {stick(centred)},
      push(stickUp),
      {button(Take)},
      {button(Start)}},
     "AB."},
    {"KeysAndPadMixedOneCharacterAFrame",
     SinglePlayer,
     SchemeJoypad2,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {{key('Q')},
      push(stickUp, 1),
      {button(Take, 1)},
      {key(vk::Backspace)},
      // a key and a button in one frame: the key now, the button's letter next frame
      {Step{std::nullopt, {Take}, {'Z'}, 1}}},
     "QZB"},
    {"BackspaceOnThePadOfAnEmptyNameDoesNothing",
     SinglePlayer,
     SchemeJoypad1,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {{button(Delete)}, {button(Take)}, {key(vk::Escape)}},
     "A.."},
    {"OnlyTheEnteringPlayersPadIsRead",
     TwoPlayerBattle,
     SchemeJoypad2,
     SchemeJoypad1,
     20,
     60,
     centred,
     // player 2 enters on port 0; port 1 is player 1's
     {{button(Take, 1)},
      push(stickUp, 1),
      {button(Start, 1)},
      {button(Take, 0)},
      {button(Take, 1)},
      {key(vk::Enter)}},
     "A.."},
    {"APlayerOnKeysIsNotReadFromAnyPad",
     SinglePlayer,
     SchemeCursorCtrl,
     SchemeWasdSpace,
     90,
     0,
     centred,
     {{button(Take, 0)},
      push(stickUp, 0),
      {button(Start, 0)},
      {button(Take, 1)},
      {key('K')},
      {key(vk::Enter)}},
     "K.."},
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class PadNameEntryTest : public RoundTest, public ::testing::WithParamInterface<PadCase> {
protected:
    void SetUp() override {
        RoundTest::SetUp();
        hp.attachJoypad();
        hp.attachJoypad();
    }
};

TEST_P(PadNameEntryTest, TheNameIsSaved) {
    const PadCase& c = GetParam();
    game.save.controlSchemeP1 = c.schemeP1;
    game.save.controlSchemeP2 = c.schemeP2;
    startRound(c.mode);
    game.player(1).score = c.score1;
    game.player(2).score = c.score2;
    game.round.outcome = QuitByEscape;
    const std::vector<Step> steps = joined(c.script);
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        if (count == 1) h.setJoyAxes(0, 0, c.stickBefore);
        const int i = count - resultFrames - 1;
        if (i < 0 || static_cast<size_t>(i) >= steps.size()) return;
        const Step& s = steps[static_cast<size_t>(i)];
        if (s.stick) h.setJoyAxes(s.port, 0, *s.stick);
        for (int b : s.buttons) h.addJoyHits(s.port, b, 1);
        for (int k : s.keys) h.addKeyHits(k, 1);
    });
    runRoundEnd(game);

    EXPECT_EQ(game.save.highScoreName, c.saved);
    const auto bytes = hp.readFile("save.qdl");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 127u);
    EXPECT_EQ(std::string(bytes->begin() + 20, bytes->begin() + 23), c.saved);
    EXPECT_EQ((*bytes)[0], static_cast<uint8_t>(std::max(c.score1, c.score2)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PadNameEntryTest, ::testing::ValuesIn(padCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The name row's next place, frame by frame: the offered character's cell, or -1 for nothing.
class NameCursorTest : public RoundTest {
protected:
    std::vector<int> nextPlaceByFrame;
    int y = 2 * (95 + 16);  // single player's name row

    void enter(int scheme, const std::vector<Step>& steps) {
        hp.attachJoypad();
        game.save.controlSchemeP1 = scheme;
        startRound(SinglePlayer);
        game.player(1).score = 90;
        game.round.outcome = QuitByEscape;
        hp.onPresent([this, steps](HeadlessPlatform& h, int count) {
            const int i = count - resultFrames - 1;
            if (i >= 0) {
                int cell = -1;
                for (const DrawCall& d : h.drawLog())
                    if (d.image == game.assets.menufont && d.y == y && d.x == nameX) cell = d.frame;
                nextPlaceByFrame.push_back(cell);
            }
            h.clearLogs();
            if (i >= 0 && static_cast<size_t>(i) < steps.size()) {
                const Step& s = steps[static_cast<size_t>(i)];
                if (s.stick) h.setJoyAxes(0, 0, *s.stick);
                for (int k : s.keys) h.addKeyHits(k, 1);
            }
        });
        runRoundEnd(game);
    }
};

TEST_F(NameCursorTest, TheOfferedCharacterBlinksAndShowsAtOnceWhenStepped) {
    std::vector<Step> steps(60);
    steps[39] = stick(stickUp);  // read by entry frame 41
    steps[40] = stick(centred);
    steps[59] = key(vk::Enter);
    enter(SchemeJoypad1, steps);
    ASSERT_GE(nextPlaceByFrame.size(), 61u);
    const int a = firstLetterCell, b = firstLetterCell + 1;
    // 16 frames lit (the first 15 of them in the entry), 16 dark, lit again ...
    for (int f = 1; f <= 15; ++f) EXPECT_EQ(nextPlaceByFrame[static_cast<size_t>(f - 1)], a) << f;
    for (int f = 16; f <= 31; ++f) EXPECT_EQ(nextPlaceByFrame[static_cast<size_t>(f - 1)], -1) << f;
    for (int f = 32; f <= 40; ++f) EXPECT_EQ(nextPlaceByFrame[static_cast<size_t>(f - 1)], a) << f;
    // ... and a step shows the new character lit for a whole half from the frame that reads it.
    for (int f = 41; f <= 56; ++f) EXPECT_EQ(nextPlaceByFrame[static_cast<size_t>(f - 1)], b) << f;
    EXPECT_EQ(nextPlaceByFrame[56], -1);
}

TEST_F(NameCursorTest, AKeyboardPlayersNameRowShowsFullStopsAsBefore) {
    std::vector<Step> steps(40);
    steps[39] = key(vk::Enter);
    enter(SchemeCursorCtrl, steps);
    ASSERT_GE(nextPlaceByFrame.size(), 40u);
    for (size_t f = 0; f < 40; ++f) EXPECT_EQ(nextPlaceByFrame[f], fullStopCell) << f + 1;
}

}  // namespace
}  // namespace quindle::test
