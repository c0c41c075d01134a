// The whole game on the headless platform, played by a simple player at the keyboard: start-up,
// a single-player round with lines thrown, flashed and cleared for points, a high score named,
// then a battle won by a plane, then quit from the title screen; checked in the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "round/turn.h"
#include "shell/startup.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// The 66 lines of the hold, for the player's judgement of where a bag does most good.
std::vector<std::array<int, 5>> allLines() {
    std::vector<std::array<int, 5>> lines;  // a 0 pads the four-cell lines
    for (int s = 0; s < 16; ++s)
        lines.push_back({5 * s + 1, 5 * s + 2, 5 * s + 3, 5 * s + 4, 5 * s + 5});
    for (int z = 0; z < 5; ++z) {
        lines.push_back({z + 1, z + 26, z + 51, z + 76, 0});
        lines.push_back({z + 16, z + 31, z + 46, z + 61, 0});
    }
    for (int p = 1; p <= 20; ++p) lines.push_back({p, p + 20, p + 40, p + 60, 0});
    for (int r = 0; r < 4; ++r)
        for (int z = 0; z < 5; ++z) {
            const int a = 20 * r + z + 1;
            lines.push_back({a, a + 5, a + 10, a + 15, 0});
        }
    return lines;
}

// A player who tries every lane for the bag in hand on a scratch copy of the game, throws
// where it clears most, else where it builds the longest run of one kind.
class Player {
public:
    Player(int number, int left, int right, int up, int down, int throwKey)
        : n_(number), left_(left), right_(right), up_(up), down_(down), throw_(throwKey) {}

    // Sets the keys for the next pass of the round loop.
    void play(Game& game, HeadlessPlatform& hp) {
        for (int k : {left_, right_, up_, down_}) hp.setKeyHeld(k, false);
        const PlayerState& ps = game.player(n_);
        if (ps.phase != Ready) return;
        const int target = bestLane(game);
        const int col = (ps.position - 1) / 5, layer = (ps.position - 1) % 5;
        const int tcol = (target - 1) / 5, tlayer = (target - 1) % 5;
        if (tcol != col) {
            hp.setKeyHeld(tcol < col ? left_ : right_, true);
        } else if (tlayer != layer) {
            hp.setKeyHeld(tlayer > layer ? up_ : down_, true);
        } else {
            hp.addKeyHits(throw_, 1);
        }
    }

private:
    int bestLane(Game& game) {
        static const std::vector<std::array<int, 5>> lines = allLines();
        int best = 16;
        long bestValue = -1000000;
        for (int lane = 1; lane <= 20; ++lane) {
            if (isOccupied(game.grid(n_)[lane + 60])) continue;
            RoundState g = game.round;
            PlayerState& ps = g.player(n_);
            ps.position = lane;
            ps.action = InputAction::Throw;
            ps.energy = 35;
            const int32_t scoreBefore = ps.score;
            for (int t = 0; t < 120; ++t) {
                stepPlayerTurn(g, n_, rolls_, cues_, nullptr);
                cues_.clear();
                ps.action = InputAction::None;
                if (ps.phase == Ready) break;
            }
            long value = 1000L * (ps.score - scoreBefore);
            for (const auto& line : lines) {
                int kind = -1, count = 0;
                bool mixed = false;
                for (int c : line) {
                    if (c == 0 || !isOccupied(g.grid(n_)[c])) continue;
                    const int v = g.grid(n_)[c];
                    if (kind >= 0 && v != kind) mixed = true;
                    kind = v;
                    ++count;
                }
                if (!mixed && kind <= 5) value += count * count;
            }
            value -= 3 * occupiedCells(g.grid(n_));
            if (value > bestValue) {
                bestValue = value;
                best = lane;
            }
        }
        return best;
    }

    int n_, left_, right_, up_, down_, throw_;
    TestGame scratch_;
    PlatformRolls rolls_{scratch_.platform};
    std::vector<CueEvent> cues_;
};

class FullGameTest : public ::testing::Test {
protected:
    TestGame t{TestGame::drawLogOptions()};
    Game& game = t.game;
    HeadlessPlatform& hp = t.platform;
};

TEST_F(FullGameTest, StartUpASinglePlayerHighScoreABattleWonByAPlaneThenQuit) {
    enum Stage { Title1, Single, SingleEnd, Title2, Battle, BattleEnd, Title3 };
    Stage stage = Title1;
    int frames = 0;  // frames shown in the current stage
    bool flashSeen = false, escapePressed = false;
    int entryFrame = 0, singleScore = 0, singleOutcome = 0, battleOutcome = 0;
    std::array<int, 2> battleScores{};
    std::string typed;
    // The pointer over the window: frames of the menus and of rounds, and those that showed it.
    int menuFrames = 0, menuFramesShowing = 0, roundFrames = 0, roundFramesShowing = 0;
    Player p1(1, vk::Left, vk::Right, vk::Up, vk::Down, vk::RightCtrl);
    Player p2(2, 'A', 'D', 'W', 'S', vk::Space);

    auto drawn = [&](ImageRef image, int frame = -1) {
        for (const DrawCall& d : hp.drawLog()) {
            if (d.op == DrawCall::Image && d.image == image && (frame < 0 || d.frame == frame))
                return true;
        }
        return false;
    };
    auto next = [&](Stage s) {
        stage = s;
        frames = 0;
        entryFrame = 0;
    };
    // The name entry: one letter a frame once the entry screen shows.
    auto typeName = [&](const std::string& name) {
        if (!drawn(game.assets.winlose, BannerHighScore) || hp.drawLog().empty()) return;
        if (entryFrame < static_cast<int>(name.size())) {
            hp.addKeyHits(name[static_cast<size_t>(entryFrame)], 1);
            if (entryFrame == 0) typed += name;
        }
        ++entryFrame;
    };
    hp.queueAnswer(0);  // "Full screen?" No: a window
    hp.onPresent([&](HeadlessPlatform& h, int) {
        ++frames;
        const bool title = drawn(game.assets.title);
        const bool round = drawn(game.assets.game);
        if (title && (stage == Title1 || stage == Title2 || stage == Title3)) {
            ++menuFrames;
            menuFramesShowing += h.pointerHidden() ? 0 : 1;
        }
        if (round && (stage == Single || stage == Battle)) {
            ++roundFrames;
            roundFramesShowing += h.pointerHidden() ? 0 : 1;
        }
        switch (stage) {
            case Title1:
            case Title2:
                if (!title) frames = 0;
                // Select on the title, then in the main menu the first row, or the second.
                if (frames == 20) h.addKeyHits(vk::Space, 1);
                if (stage == Title2 && frames == 40) h.setKeyHeld(vk::Down, true);
                if (stage == Title2 && frames == 41) h.setKeyHeld(vk::Down, false);
                if (frames == 60) h.addKeyHits(vk::Space, 1);
                if (round) next(stage == Title1 ? Single : Battle);
                break;
            case Single:
                if (game.round.outcome == RoundRunning) {
                    for (int c = 1; c <= gridCells; ++c) flashSeen |= game.grid(1)[c] == FlashCell;
                    p1.play(game, h);
                    if (flashSeen && game.player(1).score >= 60 && game.player(1).phase == Ready &&
                        !escapePressed) {
                        h.addKeyHits(vk::Escape, 1);
                        escapePressed = true;
                    }
                } else {
                    singleScore = game.player(1).score;
                    singleOutcome = game.round.outcome;
                    next(SingleEnd);
                }
                break;
            case SingleEnd:
                typeName("RND");
                if (title) next(Title2);
                break;
            case Battle:
                if (game.round.outcome == RoundRunning) {
                    p1.play(game, h);
                    p2.play(game, h);
                } else {
                    battleOutcome = game.round.outcome;
                    battleScores = {game.player(1).score, game.player(2).score};
                    for (int k : {vk::Left, vk::Right, vk::Up, vk::Down, int('A'), int('D'),
                                  int('W'), int('S')})
                        h.setKeyHeld(k, false);
                    next(BattleEnd);
                }
                break;
            case BattleEnd:
                typeName("BAT");
                if (title) next(Title3);
                break;
            case Title3:
                if (frames == 20) h.addKeyHits(vk::Escape, 1);  // quit from the title screen
                break;
        }
        h.drawLog().clear();
    });

    int status = -1;
    try {
        runGame(game);
    } catch (const ProgramEnded& e) {
        status = e.status;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(stage, Title3);

    // In the window the pointer shows on the menus, never while a round runs.
    EXPECT_GT(menuFrames, 60);
    EXPECT_EQ(menuFramesShowing, menuFrames);
    EXPECT_GT(roundFrames, 100);
    EXPECT_EQ(roundFramesShowing, 0);

    // The single-player round: lines cleared for points, left with Esc, a new high score.
    EXPECT_TRUE(flashSeen);
    EXPECT_GE(singleScore, 60);
    EXPECT_EQ(singleOutcome, QuitByEscape);
    int lineRecords = 0;
    for (int i = StackLinesFirst; i < SpecialBagsFired; ++i)
        lineRecords += game.save.recordCounters[static_cast<size_t>(i)];
    EXPECT_GT(lineRecords, 0) << "lines of the single-player round are on record";

    // The battle: won by a plane.
    EXPECT_TRUE(battleOutcome == Player1PlaneArrived || battleOutcome == Player2PlaneArrived ||
                battleOutcome == BothPlanesArrived)
        << battleOutcome;
    const int winner = battleOutcome == Player2PlaneArrived ? 2 : 1;
    EXPECT_GT(game.player(winner).planeProgress, 304);

    // The save file written on quitting holds the best score and the name typed for it.
    const int battleBest = std::max(battleScores[0], battleScores[1]);
    const bool battleHigh = battleBest > singleScore;
    EXPECT_EQ(typed, battleHigh ? "RNDBAT" : "RND");
    const auto bytes = hp.readFile("save.qdl");
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 127u);
    const int32_t saved = static_cast<int32_t>((*bytes)[0] | (*bytes)[1] << 8 | (*bytes)[2] << 16 |
                                               static_cast<uint32_t>((*bytes)[3]) << 24);
    EXPECT_EQ(saved, battleHigh ? battleBest : singleScore);
    EXPECT_EQ(std::string(bytes->begin() + 20, bytes->begin() + 23), battleHigh ? "BAT" : "RND");
}

}  // namespace
}  // namespace quindle::test
