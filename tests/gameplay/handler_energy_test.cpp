// The handler's moves and throws, the energy countdown, and the bag supply by level.
#include <gtest/gtest.h>

#include <map>

#include "core_fixture.h"
#include "player/energy.h"
#include "player/handler.h"
#include "shell/round.h"

namespace quindle::test {
namespace {

using enum InputAction;

// Positions run from 1 to 20: one layer up adds 1 and one column right adds 5. So 5 and 6 are
// neighbours in number but not in the hold, and plain arithmetic would wrap from the top of one
// column to the floor of the next.
TEST(Handler, MovesStopAtTheEdgesAndDiagonalsMoveAcrossFirst) {
    struct MoveCase {
        int32_t from;
        InputAction action;
        int32_t to;
    };
    // A diagonal is two moves, and one may succeed while the other is stopped. UpRight from 8 goes
    // to 13 and then 14; UpLeft from 3 cannot go left and still climbs to 4; UpRight from 10
    // reaches 15, already on the top layer.
    constexpr MoveCase cases[] = {
        {16, Left, 11},    {11, Left, 6},     {6, Left, 1},     {1, Left, 1},
        {16, Right, 16},   {1, Right, 6},     {5, Up, 5},       {4, Up, 5},
        {6, Down, 6},      {7, Down, 6},      {3, UpLeft, 4},   {20, DownRight, 19},
        {8, UpRight, 14},  {13, DownLeft, 7}, {5, UpLeft, 5},   {16, DownRight, 16},
        {10, UpRight, 15}, {16, UpLeft, 12},  {1, DownLeft, 1}, {12, None, 12},
    };
    Core c;
    for (const MoveCase& mc : cases) {
        c.ps().position = mc.from;
        c.ps().action = mc.action;
        c.handle(1);
        EXPECT_EQ(c.ps().position, mc.to) << "from " << mc.from << " action " << mc.action;
        EXPECT_EQ(c.ps().phase, Ready);
    }
}

TEST(Handler, DoesNothingOutsideReady) {
    Core c;
    // Neither a press nor tiredness may start a second throw, or move the handler, while a turn is
    // running.
    for (int32_t phase : {1, 2, 4, 5, 10, 13, 20, 22}) {
        for (InputAction action : {Left, Throw}) {
            c.ps().phase = phase;
            c.ps().position = 11;
            c.ps().energy = action == Throw ? 1 : 35;  // a tired handler waits too
            c.ps().action = action;
            c.handle(1);
            EXPECT_EQ(c.ps().position, 11);
            EXPECT_EQ(c.ps().phase, phase);
        }
    }
    EXPECT_TRUE(c.takeCues().empty());
}

TEST(Handler, ThrowNeedsAFreeEntryCellButNotAnEmptyShadow) {
    Core c(TwoPlayerBattle);
    for (int player : {1, 2}) {
        // A refused throw leaves the phase at Ready, so the loop can go straight on to the next
        // value.
        for (int32_t inEntry : {0, 3, 5, 6, 8}) {
            c.grid(player)[cellOf(3, 2, 1)] = inEntry;
            c.ps(player).position = 12;  // column 2, layer 1: entry cell 72
            c.ps(player).action = Throw;
            c.handle(player);
            EXPECT_EQ(c.ps(player).phase, Ready) << "entry holds " << inEntry;
        }
        EXPECT_TRUE(c.takeCues().empty()) << "a refused throw makes no sound";

        // The marker replaces the last bag value, and a shadow counts as free. The flight cell
        // becomes 12 + 80 = 92, one row outside the grid, so that the first flight step, 20 cells
        // down, puts the bag into entry cell 72.
        c.grid(player)[72] = shadowMarker(player);
        c.ps(player).action = Throw;
        c.handle(player);
        EXPECT_EQ(c.ps(player).phase, InFlight);
        EXPECT_EQ(c.ps(player).flightCell, 92);
        EXPECT_EQ(c.takeCues(), (std::vector<CueEvent>{{player, CueThrow}}));
    }
}

// At energy 1 handle carries out the move first and then turns the action into Throw within the
// same call. The flight therefore starts from the new lane, 11 + 80 = 91, and not from lane 16.
TEST(Handler, TiredHandlerMovesThenThrowsByItself) {
    Core c;
    c.ps().energy = 1;
    c.ps().position = 16;
    c.ps().action = Left;
    c.handle(1);
    EXPECT_EQ(c.ps().position, 11);
    EXPECT_EQ(c.ps().action, Throw);
    EXPECT_EQ(c.ps().phase, InFlight);
    EXPECT_EQ(c.ps().flightCell, 91);

    // Blocked: it tries every tick, and throws in the tick it is moved to a free lane.
    c.startRound(SinglePlayer);
    c.ps().energy = 1;
    c.grid()[76] = 2;  // entry cell of lane 16
    for (int i = 0; i < 3; ++i) {
        c.ps().action = None;
        c.handle(1);
        EXPECT_EQ(c.ps().phase, Ready);
    }
    // The new round began at position 16, so Up leads to 17. Its entry cell 77 is empty, and the
    // throw that was refused three times goes off in this call.
    c.ps().action = Up;
    c.handle(1);
    EXPECT_EQ(c.ps().position, 17);
    EXPECT_EQ(c.ps().phase, InFlight);
    EXPECT_EQ(c.ps().flightCell, 97);
}

TEST(Energy, DrainsByTheKindHeld) {
    struct DrainCase {
        int32_t kind;
        int firstLoss, reachesOne;
    };
    // A unit is lost every 7 - kind steps, with 2 as the shortest wait, so kinds 5 and 6 drain
    // alike. Going from a full 35 to 1 takes 34 losses: 34 * 7 = 238 steps for kind 0, 34 * 4 =
    // 136 for kind 3.
    constexpr DrainCase cases[] = {{0, 7, 238}, {1, 6, 204}, {2, 5, 170}, {3, 4, 136},
                                   {4, 3, 102}, {5, 2, 68},  {6, 2, 68}};
    Core c;
    for (const DrainCase& dc : cases) {
        c.ps().bagKind = dc.kind;
        c.ps().energy = fullEnergy;
        c.ps().energyTick = 0;
        int firstLoss = 0, reachesOne = 0;
        for (int t = 1; t <= 300 && reachesOne == 0; ++t) {
            stepEnergy(c.game.round, 1);
            if (firstLoss == 0 && c.ps().energy < fullEnergy) firstLoss = t;
            if (c.ps().energy == 1) reachesOne = t;
            // The count restarts on the step that takes a unit, so even kind 0, with its wait of
            // 7, does not show more than 6.
            ASSERT_LE(c.ps().energyTick, 6);
        }
        EXPECT_EQ(firstLoss, dc.firstLoss) << "kind " << dc.kind;
        EXPECT_EQ(reachesOne, dc.reachesOne) << "kind " << dc.kind;
    }
    // The countdown itself has no floor; the panel clamps what it shows.
    c.ps().bagKind = 5;
    // Kind 5 loses a unit on its second step; with the count already at 1, a single call does it.
    c.ps().energy = 0;
    c.ps().energyTick = 1;
    stepEnergy(c.game.round, 1);
    EXPECT_EQ(c.ps().energy, -1);
}

TEST(Energy, EndlessEnergyKeepsTheBarFull) {
    Core c;
    c.game.round.endlessEnergy = 1;
    c.ps().bagKind = 5;
    // Without the setting, kind 5 would be down to 1 after 68 steps, so 500 leave ample room for a
    // drain to show.
    for (int t = 0; t < 500; ++t) {
        stepEnergy(c.game.round, 1);
        ASSERT_EQ(c.ps().energy, fullEnergy);
    }
    // So the handler never tires: nothing is thrown without a press.
    for (int t = 0; t < 500; ++t) c.tick();
    EXPECT_EQ(c.ps().phase, Ready);
}

// Draws many bags at one level and looks at every random call nextBag made.
struct BagStats {
    // Holds entries only for kinds that were drawn, but reading a missing kind with [] adds one
    // with 0, which would upset a later check on size or count.
    std::map<int32_t, int> kinds;
    int bags = 0, widened = 0;
};

// nextBag makes two random calls per bag: the first, from 0 to 25, widens the second up to
// SpecialBag when it gives 0. The log is cleared here first, so afterwards it holds just this
// run's pairs, with the first calls at even indexes.
BagStats drawBags(Core& c, int player, int32_t level, int count) {
    BagStats s;
    c.platform.randomLog().clear();
    for (int i = 0; i < count; ++i) {
        c.ps(player).level = level;
        // These differ from a fresh bag's values, so the checks after nextBag show that it refills
        // the energy and restarts the count.
        c.ps(player).energy = 3;
        c.ps(player).energyTick = 4;
        nextBag(c.game.round, player, c.rolls);
        EXPECT_EQ(c.ps(player).energy, fullEnergy);
        EXPECT_EQ(c.ps(player).energyTick, 0);
        s.kinds[c.ps(player).bagKind] += 1;
    }
    const auto& log = c.platform.randomLog();
    EXPECT_EQ(log.size(), static_cast<size_t>(2 * count)) << "both draws, every time";
    for (size_t i = 0; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i].lo, 0);
        EXPECT_EQ(log[i].hi, 25);
        const bool widened = log[i].result == 0;
        s.widened += widened ? 1 : 0;
        if (widened) {
            EXPECT_EQ(log[i + 1].hi, SpecialBag);
        }
        s.bags += 1;
    }
    return s;
}

TEST(BagSupply, KindRangeFollowsTheLevel) {
    struct LevelCase {
        int32_t level, top;
    };
    // The top kind of an ordinary draw is the level held between 1 and 5: level -3 gives 1, level
    // 19 gives 5.
    constexpr LevelCase cases[] = {{-3, 1}, {0, 1}, {1, 1},  {2, 2}, {3, 3},
                                   {4, 4},  {5, 5}, {19, 5}, {99, 5}};
    Core c(TwoPlayerBattle);  // where no level forces the special bag
    c.platform.seedRandom(2024);
    for (const LevelCase& lc : cases) {
        SCOPED_TRACE(lc.level);
        const BagStats s = drawBags(c, 1, lc.level, 2600);
        const auto& log = c.platform.randomLog();
        int narrow = 0;
        for (size_t i = 0; i < log.size(); i += 2) {
            if (log[i].result == 0) continue;
            EXPECT_EQ(log[i + 1].lo, 0);
            EXPECT_EQ(log[i + 1].hi, lc.top) << "level " << lc.level;
            EXPECT_LE(log[i + 1].result, lc.top);
            ++narrow;
        }
        // Every kind of the range turns up, and none beyond it outside the widened draws.
        for (int32_t k = 0; k <= lc.top; ++k) EXPECT_GT(s.kinds.count(k), 0u) << k;
        // A widened draw can also land inside the normal range, so the kinds beyond it are at most
        // as many as the widened draws, not exactly as many.
        int beyond = 0;
        for (auto [kind, n] : s.kinds) beyond += kind > lc.top ? n : 0;
        EXPECT_LE(beyond, s.widened);
        EXPECT_EQ(narrow + s.widened, 2600);
    }
}

TEST(BagSupply, WidenedDrawComesOnceInTwentySix) {
    Core c;
    c.platform.seedRandom(77);
    const int bags = 52000;
    BagStats s = drawBags(c, 1, 1, bags);
    // Binomial with p = 1/26: 2000 expected, standard deviation about 44.
    EXPECT_NEAR(s.widened, bags / 26, 200);
    // A widened draw reaches every kind, the special one included.
    for (int32_t k = 0; k <= SpecialBag; ++k) EXPECT_GT(s.kinds[k], 0) << k;
    // At level 1 the special bag comes only from a widened draw, 1 in 26 times 1 in 7, or 1 in
    // 182: about 285 of 52000, with a standard deviation near 17.
    EXPECT_NEAR(s.kinds[SpecialBag], bags / 182, 80);
}

TEST(BagSupply, SpecialBagsTakeOverFromLevelTwentyInSinglePlayerOnly) {
    Core single(SinglePlayer);
    single.platform.seedRandom(5);
    for (int32_t level : {20, 21, 99}) {
        // drawBags expects both random calls here too, so forcing the special bag must not shorten
        // the random sequence.
        const BagStats s = drawBags(single, 1, level, 300);
        EXPECT_EQ(s.kinds.size(), 1u);
        EXPECT_EQ(s.kinds.begin()->first, SpecialBag) << "level " << level;
    }
    BagStats below = drawBags(single, 1, 19, 300);
    EXPECT_LT(below.kinds[SpecialBag], 10);

    Core battle(TwoPlayerBattle);
    battle.platform.seedRandom(5);
    for (int player : {1, 2}) {
        BagStats s = drawBags(battle, player, 99, 600);
        // Only widened draws give it here, about 600 / 182 or 3 bags, while kind 5 is one of six
        // ordinary kinds and comes up about 100 times.
        EXPECT_LT(s.kinds[SpecialBag], 15) << "player " << player;
        EXPECT_GT(s.kinds[5], 50);
    }
}

TEST(BagSupply, ARoundsFirstBagIsNeverSpecial) {
    Core c;
    for (int32_t mode : {SinglePlayer, TwoPlayerBattle}) {
        c.game.gameMode = mode;
        c.game.save.musicOn = 0;
        std::map<int32_t, int> firsts;
        for (uint32_t seed = 1; seed <= 1500; ++seed) {
            c.platform.seedRandom(seed);
            setUpRound(c.game);
            for (int player : {1, 2}) firsts[c.ps(player).bagKind] += 1;
        }
        // Each mode gathers 1500 seeds times two players, 3000 first bags. At 1 in 182 about 16 of
        // them would be special if they were drawn like later bags, so a count of zero is no
        // accident.
        EXPECT_EQ(firsts.count(SpecialBag), 0u);
        for (auto [kind, n] : firsts) EXPECT_TRUE(kind >= 0 && kind <= 5) << kind;
        // Mostly 0 or 1 (the level is still 1), now and then a widened draw.
        EXPECT_GT(firsts[0] + firsts[1], 2800);
        EXPECT_GT(firsts[2] + firsts[3] + firsts[4] + firsts[5], 0);
    }
}

}  // namespace
}  // namespace quindle::test
