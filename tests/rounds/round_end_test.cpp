// The end of a round: banners per outcome, the four-second result, the high-score entry with
// the save file it writes, and the fade to black.
#include "frontend/round_end.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/play_screen.h"
#include "round_fixture.h"

namespace quindle::test {
namespace {

// Each test sets up a round, plants an outcome by hand with any scores or save fields it needs,
// and lets runRoundEnd play the whole ending before looking at the result. Startup and set-up
// leave no trace in the draw and present logs, because startRound clears them, so every count
// begins at the result frame. Since runRoundEnd returns only after the closing fade, keys are
// pressed from the onPresent callback while it runs. The checks then read the logs, the game state
// and the save file on the headless platform.
constexpr int resultFrames = 2;  // the result, then the quiet frame after the four seconds
// A round just set up is still under its opening black: its closing fade takes one frame.
// Only the fade test below starts from a clear screen, which takes 51.
constexpr int quickFadeFrames = 1;

class RoundEndTest : public RoundTest {
protected:
    // A missing file comes back as an empty vector, so callers assert the size before they read at
    // fixed offsets.
    std::vector<uint8_t> savedBytes() {
        auto bytes = hp.readFile("save.qdl");
        return bytes ? *bytes : std::vector<uint8_t>{};
    }
    // Reads four bytes, lowest first: 0x90, 0x01, 0, 0 gives 400. Each byte is widened to uint32_t
    // before the shift, so a high byte of 0x80 or more is not shifted into the sign bit of an int.
    // The offset is not checked here.
    static int32_t intAt(const std::vector<uint8_t>& b, size_t at) {
        return static_cast<int32_t>(
            static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
            static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
    }
};

TEST_F(RoundEndTest, EveryOutcomeShowsItsBanners) {
    struct Case {
        int mode, outcome, p1, p2;
    };
    // p1 is the upper banner in a battle and the only one in single player; p2 is the lower.
    // NoBanner has to be negative, because the loop below takes any value from 0 up as a frame to
    // expect.
    const Case cases[] = {
        {SinglePlayer, QuitByEscape, BannerGameOver, NoBanner},
        {SinglePlayer, GridCleared, BannerWin, NoBanner},
        {SinglePlayer, Player1GridFull, BannerGameOver, NoBanner},
        {SinglePlayer, Player1OutOfEnergy, BannerGameOver, NoBanner},
        {TwoPlayerBattle, QuitByEscape, BannerGameOver, BannerGameOver},
        {TwoPlayerBattle, Player1PlaneArrived, BannerWin, BannerLose},
        {TwoPlayerBattle, Player2PlaneArrived, BannerLose, BannerWin},
        {TwoPlayerBattle, BothPlanesArrived, BannerDraw, BannerDraw},
        {TwoPlayerBattle, Player1GridFull, BannerLose, BannerWin},
        {TwoPlayerBattle, Player2GridFull, BannerWin, BannerLose},
        {TwoPlayerBattle, BothGridsFull, BannerDraw, BannerDraw},
        {TwoPlayerBattle, Player1OutOfEnergy, BannerLose, BannerWin},
        {TwoPlayerBattle, Player2OutOfEnergy, BannerWin, BannerLose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " outcome " << c.outcome);
        startRound(c.mode);
        // Set after startRound so that setting up the round cannot overwrite it.
        game.round.outcome = c.outcome;
        runRoundEnd(game);

        std::vector<std::pair<int, int>> expected;  // frame, y
        // Player 1 goes in first because the draws are compared by position, and the upper banner
        // is drawn before the lower.
        if (c.p1 >= 0) expected.push_back({c.p1, c.mode == SinglePlayer ? 170 : 90});
        if (c.p2 >= 0) expected.push_back({c.p2, 306});
        const std::vector<DrawCall> banners = drawsOf(game.assets.winlose);
        // The log covers the whole ending, so equal counts also show that the banners are drawn in
        // one frame only: neither the quiet frame nor the fade repeats them. It is an ASSERT
        // because the loop indexes expected by the banner's position.
        ASSERT_EQ(banners.size(), expected.size());
        for (size_t i = 0; i < banners.size(); ++i) {
            EXPECT_EQ(banners[i].frame, expected[i].first);
            EXPECT_EQ(banners[i].x, 222);
            EXPECT_EQ(banners[i].y, expected[i].second);
        }

        EXPECT_EQ(hp.presentLog().size(), static_cast<size_t>(resultFrames + quickFadeFrames));
        // This holds for GridCleared too: the win it adds to the counters stays in memory until
        // something else causes a save.
        EXPECT_FALSE(hp.isRegularFile("save.qdl")) << "no high score, nothing saved";
    }
}

TEST_F(RoundEndTest, TheResultStaysFourSecondsThenTheRoundFadesToBlackIn51Frames) {
    hp.setRenderPixels(true);  // the last frame is looked at
    startRound(TwoPlayerBattle);
    // Level 0 is a clear screen and 1 is black. Without this line the round would still be black
    // from set-up and the fade would take one frame instead of 51.
    game.round.fadeLevel = 0.0f;
    game.round.outcome = Player2OutOfEnergy;
    // Taken before the ending runs, so the last check can tell how many round frames moved the
    // animation on.
    const int anim = game.round.animCounter;
    runRoundEnd(game);

    const auto& presents = hp.presentLog();
    ASSERT_EQ(presents.size(), static_cast<size_t>(resultFrames + 51));
    EXPECT_EQ(presents[0].mode, Present::Now);
    EXPECT_EQ(presents[1].mode, Present::Now);
    // The difference can be exact because it is read from the platform's own present times.
    EXPECT_EQ(presents[1].atMs - presents[0].atMs, 4000);
    for (size_t i = resultFrames; i < presents.size(); ++i)
        EXPECT_EQ(presents[i].mode, Present::Paced);
    EXPECT_EQ(game.round.fadeState, FadeDone);
    EXPECT_EQ(game.round.fadeLevel, 1.0f);
    EXPECT_EQ(game.round.pauseRequested, 0);
    // Three spread-out points stand for the whole picture. They can be read only because pixel
    // rendering was turned on before the round began.
    for (auto [x, y] : {std::pair{10, 10}, {320, 240}, {600, 400}}) {
        EXPECT_EQ(hp.presentedPixel(x, y), 0u);
    }
    // The quiet frame is the only round frame drawn while the fade is still FadeIn.
    EXPECT_EQ(game.round.animCounter, (anim + 1) % 9);
}

TEST_F(RoundEndTest, CompletingTheGameCountsAWinUpToTen) {
    struct Case {
        int outcome, before, after;
    };
    // A count of 9 becomes 10 and 10 stays. INT_MAX must come down to 10, so the cap has to be
    // applied without first adding one, which would overflow a signed int. Outcomes other than
    // GridCleared leave the 3 alone.
    const Case cases[] = {
        {GridCleared, 0, 1},        {GridCleared, 9, 10}, {GridCleared, 10, 10},
        {GridCleared, INT_MAX, 10}, {QuitByEscape, 3, 3}, {Player1GridFull, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "outcome " << c.outcome << " wins " << c.before);
        startRound(SinglePlayer);
        game.save.recordCounters[SinglePlayerWins] = c.before;
        game.round.outcome = c.outcome;
        runRoundEnd(game);
        EXPECT_EQ(game.save.recordCounters[SinglePlayerWins], c.after);
    }
}

// One high-score case: the round's end, the keys typed frame by frame and what is saved.
struct EntryCase {
    // Also becomes the test's name in the suite, so it must be unique and made of letters and
    // digits.
    const char* name;
    int mode, outcome, score1, score2, highScore;
    std::vector<int> earlyKeys;          // pressed during the result pause
    std::vector<std::vector<int>> keys;  // keys[i] pressed after entry frame i + 1 shows
    // When false, the test returns early and savedName and nameY are not looked at.
    bool entered;
    // Always three characters: places not typed are saved as full stops, so X and Enter give
    // "X..".
    std::string savedName;
    // The height also tells who enters: 222 in single player, 122 for player 1 in a battle and 338
    // for player 2.
    int nameY;
};

// Two cases need care. With B and A hit in the same frame, A is taken first though B was hit
// first; the empty step gives B its own frame before Enter, hence "AB.". In the backspace case D
// fills the third place and ends the entry, so the E that follows is not typed.
const EntryCase entryCases[] = {
    {"EscapeRoundStillOffersTheEntry",
     SinglePlayer,
     QuitByEscape,
     50,
     0,
     10,
     {},
     {{vk::Enter}},
     true,
     "...",
     222},
    {"EqualToTheHighScoreIsNoNewOne",
     SinglePlayer,
     Player1OutOfEnergy,
     10,
     0,
     10,
     {},
     {{vk::Enter}},
     false,
     "",
     0},
    {"JustAboveTheHighScore",
     SinglePlayer,
     Player1GridFull,
     11,
     0,
     10,
     {},
     {{'X'}, {vk::Enter}},
     true,
     "X..",
     222},
    {"BackspaceThenThreeLettersEndAtOnce",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{'A'}, {vk::Backspace}, {'B'}, {'C'}, {'D'}, {'E'}},
     true,
     "BCD",
     222},
    {"EscapeAcceptsTwoLetters",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{'X'}, {'Y'}, {vk::Escape}},
     true,
     "XY.",
     222},
    {"ALeadingSpace",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{vk::Space}, {'A'}, {'B'}},
     true,
     " AB",
     222},
    {"DigitsCannotBeTyped",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{'1'}, {'2'}, {vk::Enter}},
     true,
     "...",
     222},
    {"AFullStopCanBeTyped",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{vk::FullStop}, {'Q'}, {vk::Enter}},
     true,
     ".Q.",
     222},
    {"OneKeyAFrameTheRestWait",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{'B', 'A'}, {}, {vk::Enter}},
     true,
     "AB.",
     222},
    {"AKeyPressedTwiceInAFrameIsDropped",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {},
     {{'A', 'A'}, {vk::Enter}},
     true,
     "...",
     222},
    {"KeysOfTheResultPauseAreNotTyped",
     SinglePlayer,
     QuitByEscape,
     80,
     0,
     10,
     {'Q', vk::Escape},
     {{vk::Enter}},
     true,
     "...",
     222},
    {"Player2EntersBelow",
     TwoPlayerBattle,
     Player2PlaneArrived,
     20,
     60,
     10,
     {},
     {{'Z'}, {vk::Enter}},
     true,
     "Z..",
     338},
    {"EqualBattleScoresGoToPlayer1",
     TwoPlayerBattle,
     BothPlanesArrived,
     40,
     40,
     10,
     {},
     {{'K'}, {vk::Enter}},
     true,
     "K..",
     122},
    {"ABattleBelowTheHighScore",
     TwoPlayerBattle,
     Player1PlaneArrived,
     5,
     8,
     10,
     {},
     {{vk::Enter}},
     false,
     "",
     0},
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class HighScoreEntryTest : public RoundEndTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(HighScoreEntryTest, TheNameIsTypedAndSavedAtOnce) {
    const EntryCase& c = GetParam();
    startRound(c.mode);
    game.player(1).score = c.score1;
    game.player(2).score = c.score2;
    game.save.highScore = c.highScore;
    game.round.outcome = c.outcome;
    int lastEntryFrame = 0;
    // count starts at 1, so the frame with a given count is presents[count - 1]. Keys added here
    // reach the game after that frame is shown.
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        if (count == 1) {
            for (int k : c.earlyKeys) h.addKeyHits(k, 1);
        }
        // The result and the quiet frame give -2 and -1, and the first entry frame, count 3, gives
        // 0.
        const int i = count - resultFrames - 1;
        if (i >= 0 && static_cast<size_t>(i) < c.keys.size()) {
            for (int k : c.keys[static_cast<size_t>(i)]) h.addKeyHits(k, 1);
        }
        // The closing fade leaves FadeIn, so the value stops at the last entry frame. It remains 0
        // if no entry frame is shown.
        if (game.round.fadeState == FadeIn && count > resultFrames) lastEntryFrame = count;
    });
    runRoundEnd(game);

    const auto& presents = hp.presentLog();
    if (!c.entered) {
        EXPECT_EQ(game.save.highScore, c.highScore);
        EXPECT_FALSE(hp.isRegularFile("save.qdl"));
        EXPECT_EQ(presents.size(), static_cast<size_t>(resultFrames + quickFadeFrames));
        return;
    }
    EXPECT_EQ(game.save.highScore, std::max(c.score1, c.score2));
    EXPECT_EQ(game.save.highScoreName, c.savedName);
    const std::vector<uint8_t> bytes = savedBytes();
    ASSERT_EQ(bytes.size(), 127u);
    EXPECT_EQ(intAt(bytes, 0), std::max(c.score1, c.score2));
    // The name follows five four-byte integers, so it fills bytes 20 to 22.
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 23), c.savedName);

    // The last entry frame stays a second before the fade begins.
    ASSERT_GT(lastEntryFrame, resultFrames);
    const size_t last = static_cast<size_t>(lastEntryFrame - 1);
    // Nothing may be presented between the last entry frame and the fade. With lastEntryFrame 4,
    // last is 3 and the log holds 5 presents. This also makes last + 1 a valid index below.
    ASSERT_EQ(presents.size(), last + 1 + quickFadeFrames);
    EXPECT_GE(presents[last + 1].atMs - presents[last].atMs, 1000);
    // The next present is a paced fade frame, so it may come up to 17 ms after the full second.
    EXPECT_LE(presents[last + 1].atMs - presents[last].atMs, 1017);

    // The entry screen: the name row at its height, the banners of the one entering.
    bool nameRowSeen = false;
    // One menufont draw at the start of the name row is enough; other draws in the same font do
    // not matter.
    for (const DrawCall& d : drawsOf(game.assets.menufont))
        nameRowSeen |= d.y == c.nameY && d.x == 297;
    EXPECT_TRUE(nameRowSeen);
    const std::vector<DrawCall> banners = drawsOf(game.assets.winlose);
    ASSERT_GE(banners.size(), 1u);
    const DrawCall& lastBanner = banners.back();
    if (c.mode == SinglePlayer) {
        EXPECT_EQ(lastBanner.frame, BannerHighScore);
        EXPECT_EQ(lastBanner.y, 170);
    } else {
        const bool p2 = c.nameY == 338;
        // Checked first because size() - 2 would wrap around with a single banner.
        ASSERT_GE(banners.size(), 2u);
        const DrawCall& first = banners[banners.size() - 2];
        EXPECT_EQ(first.y, 90);
        // The entry banners replace those of the outcome: after a draw with equal scores, player 1
        // has the high-score banner and player 2 has game over.
        EXPECT_EQ(first.frame, p2 ? BannerGameOver : BannerHighScore);
        EXPECT_EQ(lastBanner.y, 306);
        EXPECT_EQ(lastBanner.frame, p2 ? BannerHighScore : BannerGameOver);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HighScoreEntryTest, ::testing::ValuesIn(entryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundEndTest, TheSaveWrittenAfterAnEntryHoldsTheWholeRecord) {
    startRound(SinglePlayer);
    game.player(1).score = 400;
    game.round.outcome = GridCleared;
    game.save.recordCounters[SinglePlayerWins] = 4;
    game.save.recordCounters[StackLinesFirst + 2] = 7;
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        // The third present is the first entry frame, so Enter accepts the name with nothing
        // typed.
        if (count == 3) h.addKeyHits(vk::Enter, 1);
    });
    runRoundEnd(game);
    const std::vector<uint8_t> bytes = savedBytes();
    ASSERT_EQ(bytes.size(), 127u);
    EXPECT_EQ(intAt(bytes, 0), 400);
    // Counter 2 starts at 23 + 8 = 31.
    EXPECT_EQ(intAt(bytes, 23 + 4 * 2), 7);
    // Counter 25 starts at 123 and fills the last four bytes of the file. Finding 5 there, not 4,
    // proves the order: count the win, then write.
    EXPECT_EQ(intAt(bytes, 23 + 4 * 25), 5) << "the win counted before the save";
}

}  // namespace
}  // namespace quindle::test
