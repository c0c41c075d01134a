// A network round's tick: its inputs as values, its end at the first outcome, what it does in
// place of a frame (shadows, clamps), its parity, its separate random streams, and a checksum
// that covers every agreed byte.
#include <gtest/gtest.h>

#include <cstring>

#include "net_fixture.h"

namespace quindle::test {
namespace {

using enum InputAction;

TEST(TickInput, EveryInputIsOneByteAndOtherBytesAreRefused) {
    for (int a = 0; a <= 9; ++a) {
        for (bool esc : {false, true}) {
            const TickInput in{static_cast<InputAction>(a), esc};
            const auto back = TickInput::fromByte(in.toByte());
            ASSERT_TRUE(back.has_value()) << a;
            EXPECT_EQ(*back, in);
        }
    }
    for (int b : {10, 15, 0x1a, 0x1f, 0x20, 0x29, 0x40, 0x80, 0xff}) {
        EXPECT_FALSE(TickInput::fromByte(static_cast<uint8_t>(b)).has_value()) << b;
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
        NetSnapshot s = online::startNetRound(3, 0);
        if (c.energyRunsOut) {
            PlayerState& p1 = s.round.players[0];
            p1.energy = 1;
            p1.bagKind = 0;
            p1.energyTick = 6;
            s.round.grids[0][p1.position + 60] = 1;
        }
        online::tickNetRound(s, {TickInput{None, c.esc1}, TickInput{None, c.esc2}});
        EXPECT_EQ(s.round.outcome, c.outcome) << c.esc1 << c.esc2 << c.energyRunsOut;
        EXPECT_EQ(s.tick, 1);

        // The round ends at its first outcome: later ticks leave it as it is.
        if (c.outcome != RoundRunning) {
            const uint32_t sum = online::checksum(s);
            online::tickNetRound(s, {TickInput{Throw, false}, TickInput{Throw, false}});
            EXPECT_EQ(online::checksum(s), sum);
            EXPECT_EQ(s.tick, 1);
        }
    }
}

TEST(NetRoundTick, LandingShadowLastsUntilTheNextTickStarts) {
    NetSnapshot s = online::startNetRound(4, 0);
    PlayerState& p1 = s.round.players[0];
    const int lane = cellOf(0, 0, 2);  // column 0, layer 2
    p1.position = lane;
    p1.phase = InFlight;
    p1.flightCell = lane + 80;
    online::tickNetRound(s, {});
    const BagGrid& g = s.round.grids[0];
    EXPECT_EQ(g[cellOf(3, 0, 0)], ShadowMarkerP1) << "the shadow is part of the tick's state";
    online::tickNetRound(s, {});
    EXPECT_EQ(g[cellOf(3, 0, 0)], EmptyCell);
    EXPECT_EQ(g[cellOf(2, 0, 0)], ShadowMarkerP1);
}

TEST(NetRoundTick, PanelNumbersAreClampedInTheTick) {
    NetSnapshot s = online::startNetRound(5, 0);
    s.round.players[0].score = -3;
    s.round.players[1].score = 12000;
    s.round.players[1].energy = 60;
    s.round.players[0].level = 120;
    online::tickNetRound(s, {});
    EXPECT_EQ(s.round.players[0].score, 0);
    EXPECT_EQ(s.round.players[1].score, 9999);
    EXPECT_EQ(s.round.players[1].energy, fullEnergy);
    EXPECT_EQ(s.round.players[0].level, 99);
}

TEST(NetRoundTick, ParityComesFromTheRoundsStart) {
    // A direction held for one tick moves the handler only when the flip leaves the parity 1.
    for (int32_t parity : {0, 1}) {
        NetSnapshot s = online::startNetRound(6, parity);
        online::tickNetRound(s, {TickInput{Left, false}, TickInput{Right, false}});
        EXPECT_EQ(s.round.players[0].position, parity == 0 ? 11 : 16) << parity;
        EXPECT_EQ(s.round.players[1].position, 16) << "at the right edge already";
        EXPECT_EQ(s.round.tickParity, 1 - parity);
    }
}

TEST(NetRoundTick, OnePlayersInputsNeverChangeTheOthersRound) {
    // Player 1 plays the same in both runs, player 2 differently: player 1's side, bags
    // included, stays the same tick for tick.
    NetSnapshot a = online::startNetRound(11, 0), b = a;
    online::Bot one(1, 1), twoA(2, 2), twoB(3, 2);
    for (int t = 0; t < 600 && a.round.outcome == 0 && b.round.outcome == 0; ++t) {
        const TickInput in1 = one.decide(a);
        online::tickNetRound(a, {in1, twoA.decide(a)});
        online::tickNetRound(b, {in1, twoB.decide(b)});
        ASSERT_EQ(std::memcmp(&a.round.players[0], &b.round.players[0], sizeof(PlayerState)), 0)
            << "tick " << t;
        ASSERT_EQ(a.round.grids[0], b.round.grids[0]) << "tick " << t;
    }
    EXPECT_NE(a.round.grids[1], b.round.grids[1]) << "player 2 played differently";
}

TEST(NetRoundChecksum, CoversEveryAgreedByteAndNothingOfTheLook) {
    NetSnapshot s = online::startNetRound(7, 0);
    for (int t = 0; t < 40; ++t) online::tickNetRound(s, {TickInput{Throw, false}, TickInput{Up, false}});
    const uint32_t sum = online::checksum(s);
    // Each agreed part of the snapshot, reached by where it lies in a copy.
    struct Part {
        const char* name;
        size_t offset, size;
    };
    const auto at = [&s](const void* field) {
        return static_cast<size_t>(static_cast<const unsigned char*>(field) -
                                   reinterpret_cast<const unsigned char*>(&s));
    };
    const Part parts[] = {
        {"player streams", at(&s.playerStreams), sizeof s.playerStreams},
        {"holds", at(&s.round.grids), sizeof s.round.grids},
        {"masks", at(&s.round.masks), sizeof s.round.masks},
        {"players", at(&s.round.players), sizeof s.round.players},
        {"tick", at(&s.tick), sizeof s.tick},
        {"outcome", at(&s.round.outcome), sizeof s.round.outcome},
        {"parity", at(&s.round.tickParity), sizeof s.round.tickParity},
        {"fade state", at(&s.round.fadeState), sizeof s.round.fadeState},
        {"fade level", at(&s.round.fadeLevel), sizeof s.round.fadeLevel},
    };
    for (const Part& part : parts) {
        for (size_t i = 0; i < part.size; ++i) {
            NetSnapshot changed = s;
            reinterpret_cast<unsigned char*>(&changed)[part.offset + i] ^= 0x01;
            ASSERT_NE(online::checksum(changed), sum) << part.name << " byte " << i;
        }
    }
    NetSnapshot look = s;
    look.round.backdrop.offsetX += 5;
    look.round.animCounter = 3;
    look.backdropStream.next();
    EXPECT_EQ(online::checksum(look), sum);
}

}  // namespace
}  // namespace quindle::test
