// The turn as a whole, tick by tick: settling, clearing, chains and gap closing.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "grid/match_check.h"
#include "grid/settle.h"

namespace quindle::test {
namespace {

std::vector<int32_t> cells(Core& c, std::initializer_list<int> numbers, int player = 1) {
    std::vector<int32_t> out;
    for (int n : numbers) out.push_back(c.grid(player)[n]);
    return out;
}

TEST(Turn, ThrowCompletingAStackClearsItOnTheDurationTable) {
    Core c;
    c.platform.seedRandom(11);
    c.stack(0, 3, {2, 2, 2, 2});
    c.ps().position = 20;  // column 3, layer 4: the top of that stack
    c.ps().bagKind = 2;
    c.platform.addKeyHits(vk::RightCtrl, 1);
    c.tick();  // T
    // No drawing at all in this timeline: the shadows the flight leaves behind over the empty
    // stacks are no bags, so no gap closing follows the clearing.
    struct Step {
        int tick;  // after T
        int32_t phase;
        int32_t flashTicks;
        int32_t top;  // cell 20
        int32_t score;
        std::vector<CueEvent> cues;
    };
    const std::vector<Step> timeline = {
        {0, InFlight, 0, EmptyCell, 0, {{1, CueThrow}}},
        {3, InFlight, 0, 2, 0, {}},
        {4, 11, 0, 2, 0, {{1, CueLand}}},
        {7, MatchFlash, 0, 2, 0, {}},  // C = T+7: the check marks the stack
        {8, MatchFlash, 1, FlashCell, 0, {{1, CueCombo}}},
        {12, MatchFlash, 5, FlashCell, 0, {}},
        {13, ClearMatches, 0, FlashCell, 0, {}},  // C+6
        {14, Settle, 0, EmptyCell, 20, {}},       // C+7: removed and scored
        {17, 13, 0, EmptyCell, 20, {}},
        {18, Ready, 0, EmptyCell, 20, {}},  // C+11: the next check finds nothing
    };
    int now = 0;
    for (const Step& s : timeline) {
        std::vector<CueEvent> cues = c.takeCues();
        for (; now < s.tick; ++now) {
            c.tick();
            for (const CueEvent& e : c.takeCues()) cues.push_back(e);
        }
        SCOPED_TRACE("T+" + std::to_string(s.tick));
        EXPECT_EQ(c.ps().phase, s.phase);
        EXPECT_EQ(c.ps().flashTicks, s.flashTicks);
        EXPECT_EQ(c.grid()[20], s.top);
        EXPECT_EQ(c.ps().score, s.score);
        EXPECT_EQ(cues, s.cues);
    }
    EXPECT_EQ(occupiedCells(c.grid()), 0);
    EXPECT_EQ(c.ps().clearedCount, 5);
    EXPECT_EQ(c.game.save.recordCounters[StackLinesFirst + 2], 1);
}

TEST(Turn, ChainFlashesAgainBeforeAnyGapCloses) {
    Core c;
    // The floor row of row 0 is a line of kind 2. Above its first cell waits a kind-4 bag that,
    // once the row is gone, falls to complete lane 1 (cells 1, 21, 41, 61). The kind-5 bag at
    // 26 will stand behind an emptied cell: a gap, to be closed only when nothing is left.
    c.put({{1, 2}, {6, 2}, {11, 2}, {16, 2}, {2, 4}, {21, 4}, {41, 4}, {61, 4}, {26, 5}});
    c.ps().phase = CheckMatches;
    std::vector<int> comboTicks;
    std::vector<int32_t> phases;
    int firstGapClose = 0;
    for (int t = 0; t <= 30; ++t) {  // tick 0 is the check, C
        c.tick();
        phases.push_back(c.ps().phase);
        for (const CueEvent& e : c.takeCues()) {
            if (e.cue == CueCombo) comboTicks.push_back(t);
        }
        if (firstGapClose == 0 && c.grid()[6] == 5) firstGapClose = t;
    }
    EXPECT_EQ(comboTicks, (std::vector<int>{1, 12}));
    EXPECT_EQ(phases[11], MatchFlash) << "second check at C+11 finds the lane";
    EXPECT_EQ(phases[18], Settle) << "second removal at C+18";
    EXPECT_EQ(phases[22], CloseGaps + 1) << "third check at C+22 finds the gap";
    EXPECT_EQ(firstGapClose, 22);
    EXPECT_EQ(phases[25], Ready) << "check after gap closing at C+25";
    EXPECT_EQ(c.ps().score, 32);
    for (int cell = 1; cell <= gridCells; ++cell) {
        EXPECT_EQ(c.grid()[cell], cell == 6 ? 5 : EmptyCell) << cell;
    }
}

TEST(Turn, SettlingDropsOneLayerPerTick) {
    Core c;
    c.put({{10, 3}});                                     // layer 4 over an empty stack
    c.put({{cellOf(0, 2, 2), 1}, {cellOf(0, 2, 3), 5}});  // two bags over two empty layers
    c.put({{cellOf(0, 0, 1), 0}, {cellOf(0, 0, 0), 4}});  // already resting
    c.ps().phase = Settle;
    const std::vector<std::vector<int32_t>> expected = {
        {-1, -1, -1, 3, -1, -1, 1, 5, -1},  // after one tick
        {-1, -1, 3, -1, -1, 1, 5, -1, -1},
        {-1, 3, -1, -1, -1, 1, 5, -1, -1},
        {3, -1, -1, -1, -1, 1, 5, -1, -1},
    };
    for (size_t t = 0; t < expected.size(); ++t) {
        c.tick();
        EXPECT_EQ(cells(c, {6, 7, 8, 9, 10, 11, 12, 13, 14}), expected[t]) << "tick " << t + 1;
        EXPECT_EQ(c.grid()[1], 4);
        EXPECT_EQ(c.grid()[2], 0);
    }
    EXPECT_EQ(c.ps().phase, Ready) << "the check ran on the fourth tick";
}

TEST(Turn, GapClosingMovesBagsTowardsTheFarEnd) {
    {
        SCOPED_TRACE("a lane with row 0 empty and rows 1..3 full");
        Core c;
        c.put({{36, 0}, {56, 1}, {76, 3}});
        c.ps().phase = CheckMatches;
        c.tick();  // G: the check finds the gap, the first closing step follows
        EXPECT_EQ(cells(c, {16, 36, 56, 76}), (std::vector<int32_t>{0, 1, 3, -1}));
        EXPECT_EQ(c.ps().phase, 21);
        c.ticks(2);
        EXPECT_EQ(cells(c, {16, 36, 56, 76}), (std::vector<int32_t>{0, 1, 3, -1}));
        EXPECT_EQ(c.ps().phase, CheckMatches);
        c.tick();  // G+3: the next check
        EXPECT_EQ(c.ps().phase, Ready);
    }
    {
        SCOPED_TRACE("height 1 in front of height 3");
        Core c;
        c.stack(0, 1, {4});
        c.stack(1, 1, {0, 1, 2});
        c.ps().phase = CheckMatches;
        c.ticks(3);
        EXPECT_EQ(cells(c, {6, 7, 8, 9}), (std::vector<int32_t>{4, 1, 2, -1}));
        EXPECT_EQ(cells(c, {26, 27, 28}), (std::vector<int32_t>{0, -1, -1}));
    }
    {
        SCOPED_TRACE("a shadow is no bag to move, and no obstacle");
        Core c;
        c.put({{21, ShadowMarkerP1}, {41, 2}, {1, ShadowMarkerP1}});
        c.grid()[61] = ShadowMarkerP1;
        c.ps().phase = CloseGaps;
        stepCloseGaps(c.game.round, 1);
        EXPECT_EQ(cells(c, {1, 21, 41, 61}), (std::vector<int32_t>{11, 2, -1, 11}));
        stepCloseGaps(c.game.round, 1);
        EXPECT_EQ(cells(c, {1, 21, 41, 61}), (std::vector<int32_t>{2, -1, -1, 11}));
    }
}

TEST(Turn, StepsActOnlyInTheirOwnPhases) {
    // Settling, gap closing and clearing leave the hold alone in every other phase.
    const int32_t phases[] = {Ready, InFlight, CheckMatches, MatchFlash, ClearMatches,
                              10,    13,       20,           22};
    for (int32_t phase : phases) {
        Core c;
        c.put({{5, 1}, {30, 2}, {41, 3}});  // a bag to drop, a gap to close
        c.game.mask(1).fill(-1);
        c.ps().phase = phase;
        const BagGrid before = c.grid();
        stepSettle(c.game.round, 1);
        const bool settles = phase >= 10 && phase <= 13;
        EXPECT_EQ(c.grid() == before, !settles) << "settle in phase " << phase;
        c.grid() = before;
        c.ps().phase = phase;
        stepCloseGaps(c.game.round, 1);
        const bool closes = phase >= 20 && phase <= 22;
        EXPECT_EQ(c.grid() == before, !closes) << "close gaps in phase " << phase;
        c.grid() = before;
        c.ps().phase = phase;
        stepClear(c.game.round, 1);
        const bool clears = phase == MatchFlash || phase == ClearMatches;
        EXPECT_EQ(c.grid() == before, !clears) << "clear in phase " << phase;
    }
}

}  // namespace
}  // namespace quindle::test
