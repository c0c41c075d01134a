// The match check over the 66 lines and the special bag, the flash and removal, scoring, and
// the record counters with their caps.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core_fixture.h"
#include "grid/match_check.h"

namespace quindle::test {
namespace {

// Cells due for removal are -1 in the player's mask, which is kept apart from the grid. Both are
// numbered from 1.
std::set<int> markedCells(Core& c, int player = 1) {
    std::set<int> out;
    for (int cell = 1; cell <= gridCells; ++cell) {
        if (c.game.mask(player)[cell] == -1) out.insert(cell);
    }
    return out;
}

// Sets the phase by hand, so that cells laid out directly can be checked without a throw. In the
// tests below the phase is then MatchFlash if a cell was marked and Ready if none was.
void check(Core& c, int player = 1) {
    c.ps(player).phase = CheckMatches;
    c.check(player);
}

// Flash and removal: six flash calls, then the removal.
void flashAndRemove(Core& c, int player = 1) {
    // The sixth call moves the phase to ClearMatches; the seventh empties the cells, scores them
    // and sets Settle. Settling itself is not run, so a bag above a removed cell still hangs where
    // it was.
    for (int i = 0; i < 7; ++i) stepClear(c.game.round, player);
}

TEST(MatchCheck, FindsEachLineTypeAndCountsIt) {
    struct LineCase {
        const char* name;
        std::vector<int> cells;
        int32_t kind;
        int counter;
    };
    // A cell is 1 + layer + 5 * column + 20 * row, so stacks step by 1, rows by 5, lanes by 20 and
    // diagonals by 25 or 15. That gives 16 stacks, 20 rows, 20 lanes and 10 diagonals, 66 lines.
    // Each type has its own block of counters, indexed by kind.
    const LineCase cases[] = {
        {"stack at row 0, column 3", {16, 17, 18, 19, 20}, 2, StackLinesFirst + 2},
        {"stack at row 3, column 0", {61, 62, 63, 64, 65}, 0, StackLinesFirst + 0},
        {"diagonal on layer 2 from column 3",
         {cellOf(0, 3, 2), cellOf(1, 2, 2), cellOf(2, 1, 2), cellOf(3, 0, 2)},
         5,
         DiagonalLinesFirst + 5},
        {"diagonal on the floor from column 0", {1, 26, 51, 76}, 0, DiagonalLinesFirst + 0},
        {"lane 8", {8, 28, 48, 68}, 1, LaneLinesFirst + 1},
        {"row 2 on layer 4", {45, 50, 55, 60}, 3, RowLinesFirst + 3},
        {"row 3 on the floor", {61, 66, 71, 76}, 4, RowLinesFirst + 4},
    };
    for (const LineCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        // A new Core per case starts the counters at 0, so the loop over them also shows that no
        // other line type or kind was counted.
        Core c;
        for (int cell : lc.cells) c.grid()[cell] = lc.kind;
        check(c);
        EXPECT_EQ(c.ps().phase, MatchFlash);
        EXPECT_EQ(markedCells(c), std::set<int>(lc.cells.begin(), lc.cells.end()));
        for (int i = 0; i < recordCounterCount; ++i) {
            EXPECT_EQ(c.game.save.recordCounters[i], i == lc.counter ? 1 : 0) << "counter " << i;
        }
    }
}

TEST(MatchCheck, OverlappingLinesAllCountAndShareTheirCell) {
    Core c;
    c.stack(0, 0, {1, 1, 1, 1, 1});
    c.put({{6, 1}, {11, 1}, {16, 1}});
    c.ps().score = 10;
    check(c);
    // The stack covers 1 to 5 and the row 1, 6, 11 and 16. Cell 1 is in both, so 5 + 4 - 1 = 8
    // cells are marked, at 4 points each.
    EXPECT_EQ(markedCells(c), (std::set<int>{1, 2, 3, 4, 5, 6, 11, 16}));
    EXPECT_EQ(c.game.save.recordCounters[StackLinesFirst + 1], 1);
    EXPECT_EQ(c.game.save.recordCounters[RowLinesFirst + 1], 1);
    flashAndRemove(c);
    EXPECT_EQ(c.ps().score, 10 + 32) << "eight cells, each removed once";
    EXPECT_EQ(c.ps().clearedCount, 8);
    EXPECT_EQ(occupiedCells(c.grid()), 0);
}

TEST(MatchCheck, OnlyOrdinaryKindsOfOneKindFormLines) {
    struct NoLineCase {
        std::vector<int32_t> values;  // along the floor row of row 0: cells 1, 6, 11, 16
        bool specialsGo;
    };
    // Equal values are not enough for a line. A special bag is marked on its own account: in 0, 0,
    // 0, 6 only cell 16 goes, and the three 0s stay.
    const NoLineCase cases[] = {
        {{SpecialBag, SpecialBag, SpecialBag, SpecialBag}, true},
        {{FlashCell, FlashCell, FlashCell, FlashCell}, false},
        {{ShadowMarkerP2, ShadowMarkerP2, ShadowMarkerP2, ShadowMarkerP2}, false},
        {{ShadowMarkerP1, ShadowMarkerP1, ShadowMarkerP1, ShadowMarkerP1}, false},
        {{1, 1, 1, 2}, false},
        {{0, 0, 0, 6}, true},
        {{5, 5, 5, EmptyCell}, false},
    };
    for (const NoLineCase& nc : cases) {
        Core c;
        const int cells[] = {1, 6, 11, 16};
        std::set<int> specials;
        for (int i = 0; i < 4; ++i) {
            c.grid()[cells[i]] = nc.values[i];
            if (nc.values[i] == SpecialBag) specials.insert(cells[i]);
        }
        check(c);
        EXPECT_EQ(markedCells(c), specials) << "first value " << nc.values[0];
        EXPECT_EQ(c.ps().phase, nc.specialsGo ? MatchFlash : Ready);
        for (int i = 0; i < SpecialBagsFired; ++i) EXPECT_EQ(c.game.save.recordCounters[i], 0);
    }
}

TEST(MatchCheck, SpecialBagOnABagClearsThatKindAcrossTheHold) {
    for (int32_t mode : {SinglePlayer, TwoPlayerBattle}) {
        SCOPED_TRACE(mode == SinglePlayer ? "single player" : "battle");
        Core c(mode);
        c.stack(1, 2, {3, SpecialBag});
        c.stack(0, 0, {3, 5});
        c.put({{76, 3}, {58, 3}, {6, 2}, {77, 4}});
        c.ps().score = 2;
        check(c);
        // The special bag in 32 rests on kind 3 in 31, so all cells of kind 3 go, wherever they
        // are, together with the special bag itself.
        EXPECT_EQ(markedCells(c), (std::set<int>{1, 31, 32, 58, 76}));
        EXPECT_EQ(c.ps().score, -2) << "finding the special bag costs 4";
        EXPECT_EQ(c.game.save.recordCounters[SpecialBagsFired], 1);
        flashAndRemove(c);
        EXPECT_EQ(c.ps().score, -2 + 5 * 4);
        // Plane progress grows by 3 per removed cell, 5 * 3 = 15, and only in battle.
        EXPECT_EQ(c.ps().planeProgress, mode == TwoPlayerBattle ? 15 : 0);
        EXPECT_EQ(c.ps().phase, Settle);
        for (int cell : {1, 31, 32, 58, 76}) EXPECT_EQ(c.grid()[cell], EmptyCell);
        // Cell 1 beneath it is now empty, but the bag stays in 2 until the settling phase moves
        // it.
        EXPECT_EQ(c.grid()[2], 5);
        EXPECT_EQ(c.grid()[6], 2);
        EXPECT_EQ(c.grid()[77], 4);
        for (int i = 0; i < SpecialBagsFired; ++i) EXPECT_EQ(c.game.save.recordCounters[i], 0);
    }
}

TEST(MatchCheck, SpecialBagOnTheFloorOnlyRemovesItself) {
    Core c;
    // Cell 21 is on layer 0, so nothing lies below it. The bags in 1 and 41 are its neighbours
    // along the lane, and cell 20, one number lower, is the top of another stack.
    c.put({{21, SpecialBag}, {1, 4}, {41, 4}});
    check(c);
    EXPECT_EQ(markedCells(c), (std::set<int>{21}));
    EXPECT_EQ(c.ps().score, -4);
    EXPECT_EQ(c.game.save.recordCounters[SpecialBagsFired], 0) << "it did not fire";
    flashAndRemove(c);
    // The 4 points taken when the bag was found come back as the 4 for its own cell.
    EXPECT_EQ(c.ps().score, 0);
    EXPECT_EQ(occupiedCells(c.grid()), 2);
}

TEST(MatchCheck, SecondPlayerNeverCountsRecords) {
    Core c(TwoPlayerBattle);
    c.stack(2, 1, {0, 0, 0, 0, 0}, 2);
    c.stack(0, 0, {2, SpecialBag}, 2);
    check(c, 2);
    EXPECT_EQ(c.ps(2).phase, MatchFlash);
    // Five cells of the stack, plus the special bag and the single kind-2 bag under it.
    EXPECT_EQ(markedCells(c, 2).size(), 7u);
    for (int32_t v : c.game.save.recordCounters) EXPECT_EQ(v, 0);
    EXPECT_EQ(markedCells(c, 1).size(), 0u) << "the holds never affect each other";

    // Player 1 in battle counts fired special bags but no lines.
    c.stack(2, 1, {0, 0, 0, 0, 0}, 1);
    c.stack(0, 0, {2, SpecialBag}, 1);
    check(c, 1);
    for (int i = 0; i < recordCounterCount; ++i) {
        EXPECT_EQ(c.game.save.recordCounters[i], i == SpecialBagsFired ? 1 : 0) << i;
    }
}

TEST(MatchCheck, RecordCountersStayAtTheirCapsWithoutOverflow) {
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    struct CapCase {
        int32_t loaded, afterLine, afterSpecial;
    };
    // Line counters stop at 10 and fired special bags at 50: a loaded 9 becomes 10, while 1000 is
    // pulled down to 10 or 50. The largest int32_t must not be increased before it is capped, as
    // that would overflow. Negative values simply count up, -5 to -4.
    constexpr CapCase cases[] = {
        {0, 1, 1},     {9, 10, 10},  {10, 10, 11},
        {49, 10, 50},  {50, 10, 50}, {1000, 10, 50},
        {top, 10, 50}, {-5, -4, -4}, {bottom, bottom + 1, bottom + 1},
    };
    for (const CapCase& cc : cases) {
        SCOPED_TRACE(cc.loaded);
        Core c;
        RecordCounters& rc = c.game.save.recordCounters;
        rc.fill(cc.loaded);
        c.stack(0, 0, {4, 4, 4, 4, 4});
        check(c);
        EXPECT_EQ(rc[StackLinesFirst + 4], cc.afterLine);
        // The other stack counters are held at the cap too; other line types are not touched.
        for (int k = 0; k < 6; ++k) {
            if (k != 4) {
                // Finding one stack line caps the counters of all six stack kinds, even those
                // without a line; a value below the cap, negative ones included, stays as loaded.
                EXPECT_EQ(rc[StackLinesFirst + k], std::min(cc.loaded, 10));
            }
            EXPECT_EQ(rc[LaneLinesFirst + k], cc.loaded);
            EXPECT_EQ(rc[RowLinesFirst + k], cc.loaded);
        }
        // Every check of player 1 holds the fired special bags at their cap.
        EXPECT_EQ(rc[SpecialBagsFired], std::min(cc.loaded, 50));
        EXPECT_EQ(rc[SinglePlayerWins], cc.loaded);

        // The first check has already cut this counter to 50 at most, so it is loaded again.
        // Starting a round gives an empty hold but keeps the save's counters.
        rc[SpecialBagsFired] = cc.loaded;
        c.startRound(SinglePlayer);
        c.stack(3, 3, {1, SpecialBag});
        check(c);
        EXPECT_EQ(rc[SpecialBagsFired], cc.afterSpecial);
    }
}

TEST(Clearing, LevelRisesInTheMiddleOfARemoval) {
    Core c;
    c.ps().clearedCount = 47;
    c.ps().level = 3;
    c.stack(0, 0, {1, 1, 1, 1, 1});
    c.put({{6, 1}, {11, 1}, {16, 1}});
    check(c);
    flashAndRemove(c);
    // Eight cells go one by one: the third brings the count from 47 to 50, which raises the level
    // and restarts the count, and the remaining five are counted from 0.
    EXPECT_EQ(c.ps().level, 4);
    EXPECT_EQ(c.ps().clearedCount, 5) << "the rest count towards the next level";
}

TEST(Clearing, FlashShowsMarkedCellsThenRemovesThem) {
    Core c(TwoPlayerBattle);
    c.stack(0, 3, {2, 2, 2, 2, 2}, 2);
    c.grid(2)[1] = 0;
    check(c, 2);
    for (int t = 1; t <= 6; ++t) {
        // The combo cue, which the turn plays, is asked for on the first tick only.
        EXPECT_EQ(stepClear(c.game.round, 2), t == 1) << "tick " << t;
        for (int cell = 16; cell <= 20; ++cell) ASSERT_EQ(c.grid(2)[cell], FlashCell);
        EXPECT_EQ(c.grid(2)[1], 0);
        // The sixth call resets the tick count as it changes the phase, so the next flash starts
        // from 0 again.
        EXPECT_EQ(c.ps(2).flashTicks, t < 6 ? t : 0);
        EXPECT_EQ(c.ps(2).phase, t < 6 ? MatchFlash : ClearMatches);
    }
    // The seventh call is the removal: five cells give 5 * 4 = 20 points and 5 * 3 = 15 plane
    // progress, and only the unmarked bag in cell 1 is left.
    EXPECT_FALSE(stepClear(c.game.round, 2));
    EXPECT_EQ(c.ps(2).phase, Settle);
    EXPECT_EQ(c.ps(2).score, 20);
    EXPECT_EQ(c.ps(2).planeProgress, 15);
    EXPECT_EQ(occupiedCells(c.grid(2)), 1);
    // stepClear only reports through its return value that the combo cue is due; it queues no cue
    // itself.
    EXPECT_TRUE(c.takeCues().empty());
}

}  // namespace
}  // namespace quindle::test
