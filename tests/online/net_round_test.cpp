// A network round's tick: its inputs as values, its end at the first outcome, what it does in
// place of a frame (shadows, clamps), its parity, its separate random streams, and a checksum
// that covers every agreed byte.
#include <gtest/gtest.h>

#include <cstring>

#include "net_fixture.h"

namespace quindle::test {
namespace {

using online::NetInput;
using enum InputAction;

TEST(NetInput, EveryInputIsOneByteAndOtherBytesAreRefused) {
    for (int a = 0; a <= 9; ++a) {
        for (bool esc : {false, true}) {
            const NetInput in{static_cast<InputAction>(a), esc};
            const auto back = NetInput::fromByte(in.toByte());
            ASSERT_TRUE(back.has_value()) << a;
            EXPECT_EQ(*back, in);
        }
    }
    for (int b : {10, 15, 0x1a, 0x1f, 0x20, 0x29, 0x40, 0x80, 0xff}) {
        EXPECT_FALSE(NetInput::fromByte(static_cast<uint8_t>(b)).has_value()) << b;
    }
}

// Player 1's energy runs out in the next tick (its throw refused by a blocked entry) when
// asked; the Escs of either player are given as values.
struct EndCase {
    bool esc1, esc2, energyRunsOut;
    int32_t outcome;
};

TEST(NetRoundTick, EscOfEitherPlayerEndsTheRoundUnlessALaterCheckWins) {
    const EndCase cases[] = {
        {true, false, false, QuitByEscape},      {false, true, false, QuitByEscape},
        {true, true, false, QuitByEscape},       {true, false, true, Player1OutOfEnergy},
        {false, true, true, Player1OutOfEnergy}, {false, false, true, Player1OutOfEnergy},
        {false, false, false, RoundRunning},
    };
    for (const EndCase& c : cases) {
        NetRound round;
        NetSnapshot s = round.start(3, 0);
        if (c.energyRunsOut) {
            PlayerState& p1 = s.agreed.players[0];
            p1.energy = 1;
            p1.bagKind = 0;
            p1.energyTick = 6;
            s.agreed.grids[0][p1.position + 60] = 1;
        }
        round.tick(s, {NetInput{None, c.esc1}, NetInput{None, c.esc2}});
        EXPECT_EQ(s.agreed.outcome, c.outcome) << c.esc1 << c.esc2 << c.energyRunsOut;
        EXPECT_EQ(s.agreed.tick, 1);

        // The round ends at its first outcome: later ticks leave it as it is.
        if (c.outcome != RoundRunning) {
            const uint32_t sum = online::checksum(s);
            round.tick(s, {NetInput{Throw, false}, NetInput{Throw, false}});
            EXPECT_EQ(online::checksum(s), sum);
            EXPECT_EQ(s.agreed.tick, 1);
        }
    }
}

TEST(NetRoundTick, LandingShadowLastsUntilTheNextTickStarts) {
    NetRound round;
    NetSnapshot s = round.start(4, 0);
    PlayerState& p1 = s.agreed.players[0];
    const int lane = cellOf(0, 0, 2);  // column 0, layer 2
    p1.position = lane;
    p1.phase = InFlight;
    p1.flightCell = lane + 80;
    round.tick(s, {});
    const BagGrid& g = s.agreed.grids[0];
    EXPECT_EQ(g[cellOf(3, 0, 0)], ShadowMarkerP1) << "the shadow is part of the tick's state";
    round.tick(s, {});
    EXPECT_EQ(g[cellOf(3, 0, 0)], EmptyCell);
    EXPECT_EQ(g[cellOf(2, 0, 0)], ShadowMarkerP1);
}

TEST(NetRoundTick, PanelNumbersAreClampedInTheTick) {
    NetRound round;
    NetSnapshot s = round.start(5, 0);
    s.agreed.players[0].score = -3;
    s.agreed.players[1].score = 12000;
    s.agreed.players[1].energy = 60;
    s.agreed.players[0].level = 120;
    round.tick(s, {});
    EXPECT_EQ(s.agreed.players[0].score, 0);
    EXPECT_EQ(s.agreed.players[1].score, 9999);
    EXPECT_EQ(s.agreed.players[1].energy, fullEnergy);
    EXPECT_EQ(s.agreed.players[0].level, 99);
}

TEST(NetRoundTick, ParityComesFromTheRoundsStart) {
    // A direction held for one tick moves the handler only when the flip leaves the parity 1.
    for (int32_t parity : {0, 1}) {
        NetRound round;
        NetSnapshot s = round.start(6, parity);
        round.tick(s, {NetInput{Left, false}, NetInput{Right, false}});
        EXPECT_EQ(s.agreed.players[0].position, parity == 0 ? 11 : 16) << parity;
        EXPECT_EQ(s.agreed.players[1].position, 16) << "at the right edge already";
        EXPECT_EQ(s.agreed.tickParity, 1 - parity);
    }
}

TEST(NetRoundTick, OnePlayersInputsNeverChangeTheOthersRound) {
    // Player 1 plays the same in both runs, player 2 differently: player 1's side, bags
    // included, stays the same tick for tick.
    NetRound round;
    NetSnapshot a = round.start(11, 0), b = a;
    online::Bot one(1, 1), twoA(2, 2), twoB(3, 2);
    for (int t = 0; t < 600 && a.agreed.outcome == 0 && b.agreed.outcome == 0; ++t) {
        const NetInput in1 = one.decide(a);
        round.tick(a, {in1, twoA.decide(a)});
        round.tick(b, {in1, twoB.decide(b)});
        ASSERT_EQ(std::memcmp(&a.agreed.players[0], &b.agreed.players[0], sizeof(PlayerState)), 0)
            << "tick " << t;
        ASSERT_EQ(a.agreed.grids[0], b.agreed.grids[0]) << "tick " << t;
    }
    EXPECT_NE(a.agreed.grids[1], b.agreed.grids[1]) << "player 2 played differently";
}

TEST(NetRoundChecksum, CoversEveryAgreedByteAndNothingOfTheLook) {
    NetRound round;
    NetSnapshot s = round.start(7, 0);
    for (int t = 0; t < 40; ++t) round.tick(s, {NetInput{Throw, false}, NetInput{Up, false}});
    const uint32_t sum = online::checksum(s);
    for (size_t at = 0; at < sizeof(online::AgreedState); ++at) {
        NetSnapshot changed = s;
        reinterpret_cast<unsigned char*>(&changed.agreed)[at] ^= 0x01;
        ASSERT_NE(online::checksum(changed), sum) << "byte " << at;
    }
    NetSnapshot look = s;
    look.look.backgroundOffsetX += 5;
    look.look.animCounter = 3;
    look.look.backdropStream.next();
    EXPECT_EQ(online::checksum(look), sum);
}

}  // namespace
}  // namespace quindle::test
