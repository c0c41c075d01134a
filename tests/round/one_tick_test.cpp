// A local battle and a network round are one tick under two sets of rules: played from the
// same start with the same rolls and the same inputs, one tick a pass, their rounds are the
// same after every pass but for what the rules name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frontend/play_screen.h"
#include "game/bag_grid.h"
#include "online/bot.h"
#include "online/net_round.h"
#include "round/round_tick.h"
#include "support/harness.h"

namespace quindle::test {
namespace {

// Three streams as a network round has them, the same for both sides of the comparison.
struct SameRolls {
    explicit SameRolls(uint32_t seed) : p1(seed), p2(seed + 1), backdrop(seed + 2) {}
    Pcg32 p1, p2, backdrop;
    StreamRolls rolls{p1, p2, backdrop};
};

// The hold as a frame of a local round leaves it: a landing shadow shown once is gone.
BagGrid withoutShadows(BagGrid grid, int player) {
    for (int n = 1; n <= gridCells; ++n) {
        if (grid[n] == shadowMarker(player)) grid[n] = EmptyCell;
    }
    return grid;
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expectSameRound(const RoundState& local, const RoundState& network, int tick) {
    SCOPED_TRACE(::testing::Message() << "after tick " << tick);
    for (int n = 1; n <= 2; ++n) {
        // Named difference: the network round's shadows last until its next tick starts.
        ASSERT_TRUE(sameBytes(local.grid(n), withoutShadows(network.grid(n), n))) << "hold " << n;
        ASSERT_TRUE(sameBytes(local.mask(n), network.mask(n))) << "mask " << n;
        ASSERT_TRUE(sameBytes(local.player(n), network.player(n))) << "player " << n;
    }
    ASSERT_EQ(local.outcome, network.outcome);
    ASSERT_EQ(local.tickParity, network.tickParity);
    ASSERT_EQ(local.fadeState, network.fadeState);
    ASSERT_EQ(local.fadeLevel, network.fadeLevel);
    ASSERT_EQ(local.animCounter, network.animCounter);
    ASSERT_TRUE(sameBytes(local.backdrop, network.backdrop));
    ASSERT_EQ(local.layoutShift, network.layoutShift);
}

TEST(OneTick, ALocalBattleAndANetworkRoundDifferOnlyByTheirRules) {
    TestGame t;
    Game& game = t.game;
    int shadowsSeen = 0, ended = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        SameRolls localRolls(seed), networkRolls(seed);
        TickEffects localEffects, networkEffects;
        game.round.tickParity = static_cast<int32_t>(seed % 2);
        startRound(game.round, TwoPlayerBattle, 0, localRolls.rolls, localEffects);
        RoundState network;
        network.tickParity = static_cast<int32_t>(seed % 2);
        startRound(network, TwoPlayerBattle, 0, networkRolls.rolls, networkEffects);
        expectSameRound(game.round, network, 0);

        online::Bot one(seed * 7 + 1, 1), two(seed * 13 + 5, 2);
        online::NetSnapshot seen;
        for (int tick = 1; tick <= 6000 && network.outcome == RoundRunning; ++tick) {
            seen.round = network;
            const TickInputs inputs{one.decide(seen), two.decide(seen)};
            // A local pass of one tick: the tick, then the frame step around its picture.
            stepRound(game.round, inputs, localRound, localRolls.rolls, localEffects);
            beginFrame(game, FrameKind::RunningRound);
            endFrame(game);
            stepRound(network, inputs, networkRound, networkRolls.rolls, networkEffects);

            expectSameRound(game.round, network, tick);
            // Named difference: only a local round counts records.
            ASSERT_TRUE(networkEffects.records.empty());
            // The same cues and rolls, in the same order.
            ASSERT_EQ(localEffects.cues.size(), networkEffects.cues.size());
            for (size_t i = 0; i < localEffects.cues.size(); ++i) {
                ASSERT_EQ(localEffects.cues[i].player, networkEffects.cues[i].player);
                ASSERT_EQ(localEffects.cues[i].cue, networkEffects.cues[i].cue);
            }
            ASSERT_EQ(localEffects.rolls.size(), networkEffects.rolls.size());
            for (int n = 1; n <= 2; ++n) {
                for (int c = 1; c <= gridCells; ++c) {
                    shadowsSeen += network.grid(n)[c] == shadowMarker(n);
                }
            }
        }
        ended += network.outcome != RoundRunning;
    }
    // The rounds went where the differences show: shadows were cast, and rounds ended.
    EXPECT_GT(shadowsSeen, 0);
    EXPECT_GT(ended, 6);
}

// The black fade is the tick's: a round fades in over its first ticks and out over its last,
// under either rules.
TEST(OneTick, EveryRoundFadesByItsTicks) {
    for (const RoundRules& rules : {localRound, networkRound}) {
        SCOPED_TRACE(::testing::Message() << "network " << !rules.keepsRecords);
        SameRolls same(9);
        TickEffects effects;
        RoundState r;
        startRound(r, TwoPlayerBattle, 0, same.rolls, effects);
        for (int tick = 1; tick <= 40; ++tick) {
            stepRound(r, TickInputs{}, rules, same.rolls, effects);
            EXPECT_NEAR(r.fadeLevel, std::max(0.0f, 1.0f - 0.03f * static_cast<float>(tick)), 1e-4f)
                << "tick " << tick;
        }
        r.fadeState = FadeOut;
        for (int tick = 1; tick <= 51 && r.fadeState == FadeOut; ++tick) {
            stepRound(r, TickInputs{}, rules, same.rolls, effects);
            if (r.fadeState == FadeOut) {
                EXPECT_NEAR(r.fadeLevel, 0.02f * static_cast<float>(tick), 1e-4f);
            }
        }
        EXPECT_EQ(r.fadeState, FadeDone);
        EXPECT_EQ(r.fadeLevel, 1.0f);
    }
}

// A network round that has its outcome stays as it is; a local one runs on within its pass.
TEST(OneTick, OnlyANetworkRoundStopsAtItsOutcome) {
    for (const bool network : {false, true}) {
        SameRolls same(5);
        TickEffects effects;
        RoundState r;
        startRound(r, TwoPlayerBattle, 0, same.rolls, effects);
        r.outcome = QuitByEscape;
        const RoundState before = r;
        stepRound(r, TickInputs{}, network ? networkRound : localRound, same.rolls, effects);
        EXPECT_EQ(sameBytes(r.players, before.players), network) << "network " << network;
        EXPECT_EQ(effects.rolls.empty(), network);
    }
}

}  // namespace
}  // namespace quindle::test
