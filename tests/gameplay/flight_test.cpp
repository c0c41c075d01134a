// A thrown bag's flight, its landing shadow, and shadows that are never bags.
#include "grid/flight.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "grid/grid_drawing.h"
#include "player/energy.h"
#include "player/handler.h"

namespace quindle::test {
namespace {

// Where the bag of lane `lane` is, as a row 0..3, or -1 when no cell of the lane holds `kind`.
int rowInLane(const BagGrid& g, int lane, int32_t kind) {
    for (int row = 0; row < rows; ++row) {
        if (g[lane + rowCells * row] == kind) return row;
    }
    return -1;
}

void throwNow(Core& c, int player = 1) {
    c.platform.addKeyHits(player == 1 ? vk::RightCtrl : vk::Space, 1);
    c.tick();
}

TEST(Flight, EmptyLaneTimelineFromThrowToNextThrow) {
    Core c;
    c.platform.seedRandom(3);
    c.ps().bagKind = 4;
    throwNow(c);  // tick T
    struct Step {
        int row;  // of the thrown bag, in lane 16
        int32_t phase;
        std::vector<CueEvent> cues;
    };
    const std::vector<Step> timeline = {
        {3, InFlight, {{1, CueThrow}}},  // T
        {2, InFlight, {}},               // T+1
        {1, InFlight, {}},               // T+2
        {0, InFlight, {}},               // T+3
        {0, 11, {{1, CueLand}}},         // T+4: landed, next bag drawn, first settling step
        {0, 12, {}},                     // T+5
        {0, 13, {}},                     // T+6
        {0, Ready, {}},                  // T+7: last settling step and the check
    };
    for (size_t t = 0; t < timeline.size(); ++t) {
        if (t > 0) {
            c.platform.addKeyHits(vk::RightCtrl, 1);  // presses while the turn runs are lost
            c.tick();
        }
        SCOPED_TRACE("T+" + std::to_string(t));
        EXPECT_EQ(rowInLane(c.grid(), 16, 4), timeline[t].row);
        EXPECT_EQ(c.ps().phase, timeline[t].phase);
        EXPECT_EQ(c.takeCues(), timeline[t].cues);
        EXPECT_EQ(occupiedCells(c.grid()), 1);
        if (t == 4) {
            EXPECT_EQ(c.platform.randomLog().size(), 2u) << "nextBag at the landing";
            EXPECT_EQ(c.ps().energy, fullEnergy);
        }
    }
    for (int cell = 1; cell <= gridCells; ++cell) {
        EXPECT_EQ(c.grid()[cell], cell == 16 ? 4 : EmptyCell) << "no shadow at layer 0";
    }
    throwNow(c);  // T+8
    EXPECT_EQ(c.ps().phase, InFlight);
    EXPECT_EQ(c.grid()[76], c.ps().bagKind);
}

TEST(Flight, StopsBeforeTheFirstOccupiedCell) {
    for (int blockedRow : {0, 1, 2}) {
        Core c;
        c.ps().position = 7;  // column 1, layer 1, over a floor of bags in every row
        c.put({{6, 0}, {26, 1}, {46, 0}, {66, 1}});
        c.grid()[7 + rowCells * blockedRow] = 5;
        c.ps().bagKind = 2;
        throwNow(c);
        int landedAt = 0;
        for (int t = 1; t <= 5 && landedAt == 0; ++t) {
            c.tick();
            for (const CueEvent& e : c.takeCues()) {
                if (e.cue == CueLand) landedAt = t;
            }
        }
        SCOPED_TRACE("blocked in row " + std::to_string(blockedRow));
        EXPECT_EQ(landedAt, 3 - blockedRow) << "ends on the tick it would have entered";
        EXPECT_EQ(rowInLane(c.grid(), 7, 2), blockedRow + 1);
        // Settling follows, and the check three ticks after the landing.
        c.ticks(2);
        EXPECT_EQ(c.ps().phase, 13);
        c.tick();
        // The bag settles off its support in rows 1 and 2, which opens a gap to close.
        EXPECT_EQ(c.ps().phase, blockedRow == 0 ? Ready : CloseGaps + 1);
    }
}

TEST(Flight, LandingShadowMarksWhereTheBagWillRest) {
    struct ShadowCase {
        const char* name;
        int position;                    // column 1 throughout
        std::vector<int32_t> row0Stack;  // the far stack of the lane
        int shadowLayerRow0;             // -1: no shadow placed in row 0
    };
    const ShadowCase cases[] = {
        {"layer 3 over an empty hold", 9, {}, 0},
        {"layer 4 over two bags", 10, {1, 2}, 2},
        {"layer 2 resting on two bags", 8, {1, 2}, -1},
        {"layer 0 never casts one", 6, {}, -1},
    };
    for (const ShadowCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        for (int player : {1, 2}) {
            Core c(TwoPlayerBattle);
            c.stack(0, 1, sc.row0Stack, player);
            c.ps(player).position = sc.position;
            c.ps(player).bagKind = 3;
            c.ps(player).phase = InFlight;
            c.ps(player).flightCell = sc.position + 80;
            const int layer = (sc.position - 1) % layers;
            for (int row = 3; row >= 0; --row) {
                EXPECT_FALSE(stepFlight(c.game.round, player)) << "still flying";
                const int bagCell = cellOf(row, 1, layer);
                ASSERT_EQ(c.grid(player)[bagCell], 3);
                // The stack just entered holds the shadow, if any; nothing else is marked.
                int shadowLayer = -1;
                for (int cell = 1; cell <= gridCells; ++cell) {
                    const int32_t v = c.grid(player)[cell];
                    if (!isShadow(v)) continue;
                    EXPECT_EQ(v, shadowMarker(player));
                    EXPECT_EQ(cell - layerOf(cell), bagCell - layer) << "in the bag's stack";
                    shadowLayer = layerOf(cell);
                }
                const int expected = row > 0 ? (layer > 0 ? 0 : -1) : sc.shadowLayerRow0;
                EXPECT_EQ(shadowLayer, expected) << "row " << row << " player " << player;
                // shown for one frame, then gone
                drawGrid(c.game, c.game.round, player);
                expireShadows(c.game.round, player);
                for (int cell = 1; cell <= gridCells; ++cell) {
                    ASSERT_FALSE(isShadow(c.grid(player)[cell]));
                }
            }
            EXPECT_TRUE(stepFlight(c.game.round, player)) << "landed";
            EXPECT_EQ(c.ps(player).phase, Settle);
        }
    }
}

// The hold as a player sees it after the next drawing: shadows are only pictures.
BagGrid withoutShadows(BagGrid g) {
    for (int cell = 1; cell <= gridCells; ++cell) {
        if (isShadow(g[cell])) g[cell] = EmptyCell;
    }
    return g;
}

TEST(Flight, ShadowsLeftByBusyTicksNeverActAsBags) {
    Core c;
    c.platform.seedRandom(9);
    // A bag thrown high over an empty hold marks every stack it passes; nothing is drawn.
    c.ps().position = 5;  // column 0, layer 4
    c.ps().bagKind = 2;
    throwNow(c);
    c.ticks(7);
    ASSERT_EQ(c.ps().phase, Ready);
    // It fell through the shadow of its own stack to the floor ...
    EXPECT_EQ(c.grid()[1], 2);
    // ... the shadows it left in the stacks behind count for nothing ...
    EXPECT_EQ(c.grid()[21], ShadowMarkerP1);
    EXPECT_EQ(c.grid()[41], ShadowMarkerP1);
    EXPECT_EQ(c.grid()[61], ShadowMarkerP1);
    EXPECT_EQ(occupiedCells(c.grid()), 1);
    // ... and no gap closing was started by them.
    EXPECT_EQ(c.ps().phase, Ready);

    // A floor throw into the same lane flies through them and lands behind the first bag.
    c.ps().position = 1;
    c.ps().bagKind = 3;
    throwNow(c);
    c.ticks(7);
    EXPECT_EQ(c.grid()[21], 3);
    EXPECT_EQ(c.grid()[41], EmptyCell) << "a shadow the bag moved into is gone with it";
    EXPECT_EQ(c.grid()[61], EmptyCell);
    EXPECT_EQ(occupiedCells(c.grid()), 2);
}

TEST(Flight, SpecialBagFallsThroughAShadowOntoTheBagBelow) {
    Core c;
    c.stack(0, 2, {4});                          // a kind-4 bag on the floor of the far stack
    c.stack(1, 2, {4, 4});                       // more of them elsewhere
    c.grid()[cellOf(0, 2, 1)] = ShadowMarkerP1;  // a shadow still lying on it
    c.ps().position = 15;                        // column 2, layer 4
    c.ps().bagKind = SpecialBag;
    c.ps().phase = InFlight;
    c.ps().flightCell = 95;
    c.ticks(4);  // over the row-1 stack its shadow lies on top of the two bags
    ASSERT_EQ(c.grid()[cellOf(0, 2, 4)], SpecialBag);
    ASSERT_EQ(c.grid()[cellOf(1, 2, 2)], ShadowMarkerP1);
    c.ps().score = 100;
    c.game.save.recordCounters[SpecialBagsFired] = 0;
    for (int t = 0; t < 40; ++t) {
        c.tick();
        if (c.ps().phase == Ready) break;
    }
    ASSERT_EQ(c.ps().phase, Ready);
    // The special bag came down onto the kind-4 bag and cleared every one of them.
    EXPECT_EQ(occupiedCells(c.grid()), 0);
    EXPECT_EQ(c.ps().score, 100 - 4 + 4 * 4);
    EXPECT_EQ(c.game.save.recordCounters[SpecialBagsFired], 1);
}

TEST(Flight, AHoldIsFullOnlyWithEightyBags) {
    BagGrid g{};
    emptyGrid(g);
    for (int cell = 1; cell <= gridCells; ++cell) g[cell] = cell % 6;
    EXPECT_EQ(occupiedCells(g), 80);
    g[37] = ShadowMarkerP1;
    EXPECT_EQ(occupiedCells(g), 79);
    g[38] = ShadowMarkerP2;
    g[39] = FlashCell;
    g[40] = SpecialBag;
    EXPECT_EQ(occupiedCells(g), 78);
}

TEST(Flight, ResultDoesNotDependOnHowOftenTheHoldIsDrawn) {
    // The same seeded play, once drawn after every tick and once drawn only every seventh:
    // the bags, phases and scores must agree tick for tick.
    for (int32_t mode : {SinglePlayer, TwoPlayerBattle}) {
        Core drawn(mode), busy(mode);
        for (Core* c : {&drawn, &busy}) {
            c->platform.seedRandom(41);
            c->game.save.controlSchemeP2 = SchemeWasdSpace;
            nextBag(c->game.round, 1, c->rolls);
            nextBag(c->game.round, 2, c->rolls);
        }
        uint32_t inputState = 12345;
        auto nextInput = [&] {
            inputState = inputState * 1664525u + 1013904223u;
            return inputState >> 16;
        };
        int flightTicks = 0;
        for (int t = 0; t < 3000; ++t) {
            const uint32_t r = nextInput(), r2 = nextInput();
            for (Core* c : {&drawn, &busy}) {
                const int keys[] = {vk::Up, vk::Down, vk::Left, vk::Right, 87, 83, 65, 68};
                for (int k = 0; k < 8; ++k) {
                    c->platform.setKeyHeld(keys[k], ((k < 4 ? r : r2) >> (2 * (k % 4)) & 3) == 0);
                }
                if (r % 5 == 0) c->platform.addKeyHits(vk::RightCtrl, 1);
                if (r2 % 7 == 0) c->platform.addKeyHits(vk::Space, 1);
                c->tick();
            }
            flightTicks += drawn.ps().phase == InFlight ? 1 : 0;
            drawGrid(drawn.game, drawn.game.round, 1);
            drawGrid(drawn.game, drawn.game.round, 2);
            if (t % 7 == 6) {
                drawGrid(busy.game, busy.game.round, 1);
                drawGrid(busy.game, busy.game.round, 2);
            }
            for (int player : {1, 2}) {
                ASSERT_EQ(withoutShadows(drawn.grid(player)), withoutShadows(busy.grid(player)))
                    << "tick " << t << " player " << player;
                const PlayerState& a = drawn.ps(player);
                const PlayerState& b = busy.ps(player);
                ASSERT_EQ(a.phase, b.phase) << "tick " << t;
                ASSERT_EQ(a.score, b.score) << "tick " << t;
                ASSERT_EQ(a.bagKind, b.bagKind) << "tick " << t;
            }
            // Start over when a hold is full, as a new round would.
            for (Core* c : {&drawn, &busy}) {
                for (int player : {1, 2}) {
                    if (occupiedCells(c->grid(player)) > 70 && c->ps(player).phase == Ready) {
                        emptyGrid(c->grid(player));
                    }
                }
            }
        }
        EXPECT_GT(flightTicks, 300) << "the play exercised flights";
    }
}

}  // namespace
}  // namespace quindle::test
