// The computer player: its choice of lane in small fixed holds at each level, that it decides
// from what a player sees and nothing drawn ahead of time, its human pace, and player two of a
// local round played by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "online/computer_battle.h"
#include "computer/computer_player.h"
#include "game/bag_grid.h"
#include "game/pass_input.h"
#include "online/net_round.h"
#include "platform/headless/headless.h"
#include "shell/round.h"

namespace quindle {
namespace {

using computer::decide;
using computer::viewOf;
using online::NetSnapshot;

constexpr int levels[] = {SchemeComputerEasy, SchemeComputerNorm, SchemeComputerHard};

struct Bags {
    int row, column, layer;
    int32_t kind;
};

// A battle's start with player two's hold, bag in hand and aim set; player one stands idle.
NetSnapshot roundWith(uint32_t seed, const std::vector<Bags>& bags, int32_t inHand) {
    NetSnapshot s = online::startNetRound(seed, 0);
    BagGrid& grid = s.round.grids[1];
    for (const Bags& b : bags) grid[cellOf(b.row, b.column, b.layer)] = b.kind;
    s.round.players[1].bagKind = inHand;
    return s;
}

// The lane player two throws along, played tick by tick with the computer's actions.
int laneThrown(NetSnapshot s, int32_t level, uint32_t seed) {
    ComputerSeat seat;
    computer::seedSeat(seat, seed);
    for (int t = 0; t < 300; ++t) {
        const PlayerState& p2 = s.round.players[1];
        const InputAction action = decide(seat, level, viewOf(s.round, 2), 2);
        if (action == InputAction::Throw && p2.phase == Ready) return p2.position;
        online::tickNetRound(s, {TickInput{}, TickInput{action, false}});
    }
    return 0;
}

struct ChoiceCase {
    const char* name;
    std::vector<Bags> bags;
    int32_t inHand;
    std::set<int> rightLanes;
    // Of 20 rounds, how many times each level at least and at most throws along a right lane:
    // EASY, NORM, HARD.
    int fewest[3];
    int most[3];
};

TEST(ComputerPlayer, ChoosesThePlainLaneByLevel) {
    const ChoiceCase cases[] = {
        // Three bags of kind 3 along column 1's floor lane: a fourth there clears it.
        {"a line of four waiting for its last bag",
         {{0, 1, 0, 3}, {1, 1, 0, 3}, {2, 1, 0, 3}, {0, 3, 0, 4}, {0, 0, 0, 5}},
         3,
         {6},
         {8, 15, 20},
         {19, 20, 20}},
        // Four bags of kind 2 and one each of kinds 4 and 5: the special bag belongs on a 2,
        // which it reaches on the far stacks of columns 0 and 2 from any layer above the floor.
        {"a special bag over the kind with the most bags",
         {{0, 0, 0, 2}, {1, 0, 0, 2}, {0, 2, 0, 2}, {2, 3, 0, 2}, {0, 1, 0, 4}, {0, 3, 0, 5}},
         SpecialBag,
         {2, 3, 4, 5, 12, 13, 14, 15},
         {8, 15, 20},
         {20, 20, 20}},
        // The far stack of column 2 holds four bags of kind 1: only the top lane reaches it.
        {"a stack one from the top",
         {{0, 2, 0, 1}, {0, 2, 1, 1}, {0, 2, 2, 1}, {0, 2, 3, 1}, {1, 0, 0, 4}},
         1,
         {15},
         {8, 15, 20},
         {19, 20, 20}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t l = 0; l < 3; ++l) {
            int right = 0;
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                const NetSnapshot s = roundWith(seed, c.bags, c.inHand);
                const int lane = laneThrown(s, levels[l], seed);
                ASSERT_NE(lane, 0) << "it throws";
                right += c.rightLanes.count(lane) != 0 ? 1 : 0;
            }
            EXPECT_GE(right, c.fewest[l]) << "level " << levels[l];
            EXPECT_LE(right, c.most[l]) << "level " << levels[l] << " makes its mistakes";
        }
    }
}

bool landedNow(int32_t was, int32_t now) {
    return (was == Ready || was == InFlight) && now != Ready && now != InFlight;
}

// A battle some way in, both holds busy, played by two HARD players, at the tick on which
// player two's thrown bag has just landed and the next is in its hands. Player one is given a
// fresh bag of the slowest kind, so it throws nothing while player two plays that bag.
NetSnapshot busyRound(uint32_t seed, ComputerSeat& playerTwo) {
    NetSnapshot s = online::startNetRound(seed, 0);
    online::Side one(SchemeComputerHard, 1, seed);
    computer::seedSeat(playerTwo, seed + 1);
    for (int t = 0; t < 2000 && s.round.outcome == RoundRunning; ++t) {
        const int32_t was = s.round.players[1].phase;
        const TickInput a = one.decide(s);
        const InputAction b = decide(playerTwo, SchemeComputerHard, viewOf(s.round, 2), 2);
        online::tickNetRound(s, {a, TickInput{b, false}});
        if (t >= 300 && landedNow(was, s.round.players[1].phase)) break;
    }
    PlayerState& p1 = s.round.players[0];
    p1.bagKind = 0;
    p1.energy = fullEnergy;
    p1.energyTick = 0;
    return s;
}

// Two rounds alike in all a player sees, their random streams apart: until the bag in hand
// lands, and the next is drawn, the computer does the same in both.
TEST(ComputerPlayer, DecidesFromWhatAPlayerSeesNotFromTheRandomStreams) {
    int nextBagsApart = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        for (int32_t level : levels) {
            ComputerSeat seat;
            const NetSnapshot a = busyRound(seed, seat);
            ASSERT_EQ(a.round.outcome, RoundRunning);
            NetSnapshot b = a;
            b.playerStreams[0].seed32(seed * 1000 + 1);
            b.playerStreams[1].seed32(seed * 1000 + 2);
            b.backdropStream.seed32(seed * 1000 + 3);
            NetSnapshot sides[2] = {a, b};
            ComputerSeat seats[2] = {seat, seat};
            std::vector<InputAction> actions[2];
            for (int i = 0; i < 2; ++i) {
                // The seat saw the landing on the tick before the split.
                int32_t was = sides[i].round.players[1].phase;
                bool thrown = false;
                for (int t = 0; t < 400; ++t) {
                    const InputAction act = decide(seats[i], level, viewOf(sides[i].round, 2), 2);
                    actions[i].push_back(act);
                    online::tickNetRound(sides[i], {TickInput{}, TickInput{act, false}});
                    const int32_t now = sides[i].round.players[1].phase;
                    thrown = thrown || (was == Ready && now != Ready);
                    if (thrown && landedNow(was, now)) break;
                    was = now;
                }
                ASSERT_TRUE(thrown) << "level " << level;
            }
            EXPECT_EQ(actions[0], actions[1]) << "level " << level;
            if (sides[0].round.players[1].bagKind != sides[1].round.players[1].bagKind) {
                ++nextBagsApart;
            }
        }
    }
    EXPECT_GT(nextBagsApart, 0) << "the streams told apart the next bags somewhere";
}

// The pace: after each new bag no action for the level's reaction time, then at most one step
// on each tick the round keeps a held direction, never two ticks running.
TEST(ComputerPlayer, ReactsAndMovesAtAHumanPace) {
    const int fewestWait[] = {14, 8, 5};
    for (size_t l = 0; l < 3; ++l) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(seed);
            NetSnapshot s = online::startNetRound(seed, static_cast<int32_t>(seed % 2));
            online::Side other(SchemeComputerHard, 1, seed);
            ComputerSeat seat;
            computer::seedSeat(seat, seed);
            int32_t was = Ready;
            int waited = 0, bags = 0;
            bool movedLastTick = false;
            for (int t = 0; t < 2000 && s.round.outcome == RoundRunning; ++t) {
                const PlayerState before = s.round.players[1];
                if (t == 0 || landedNow(was, before.phase)) waited = 0;
                was = before.phase;
                const InputAction act = decide(seat, levels[l], viewOf(s.round, 2), 2);
                if (waited >= 0 && act != InputAction::None) {
                    EXPECT_GE(waited, fewestWait[l]) << "level " << levels[l] << " tick " << t;
                    waited = -1;
                    ++bags;
                } else if (waited >= 0) {
                    ++waited;
                }
                online::tickNetRound(s, {other.decide(s), TickInput{act, false}});
                const PlayerState& after = s.round.players[1];
                const int dc = std::abs((after.position - 1) / 5 - (before.position - 1) / 5);
                const int dz = std::abs((after.position - 1) % 5 - (before.position - 1) % 5);
                EXPECT_LE(dc, 1);
                EXPECT_LE(dz, 1);
                const bool moved = dc + dz > 0;
                EXPECT_FALSE(moved && movedLastTick) << "level " << levels[l] << " tick " << t;
                movedLastTick = moved;
            }
            EXPECT_GE(bags, 10) << "level " << levels[l];
        }
    }
}

// In a local battle whose player two is the computer, player two's keys do nothing and its
// hold fills all the same; a round whose player two has keys draws nothing more at the start.
TEST(ComputerPlayer, PlaysPlayerTwoOfALocalBattle) {
    HeadlessOptions options;
    options.logDraws = false;
    HeadlessPlatform platform(options);
    Game game(platform);
    game.gameMode = TwoPlayerBattle;
    game.save.musicOn = 0;
    game.save.controlSchemeP2 = SchemeComputerNorm;
    platform.seedRandom(11);
    setUpRound(game);
    TickEffects effects;
    for (int t = 0; t < 200; ++t) {
        effects.clear();
        platform.setKeyHeld(vk::D, true);
        platform.addKeyHits(vk::Space, 1);
        PassInput input(platform);
        runRoundTick(game, input, effects);
    }
    EXPECT_GE(occupiedCells(game.grid(2)), 3);
    EXPECT_EQ(game.computerSeat.seeded, 1);
}

}  // namespace
}  // namespace quindle
