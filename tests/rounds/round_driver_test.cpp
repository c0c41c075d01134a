// The round driver: set-up, the tick order, the end checks, fade, drift and the close of a round.
#include <array>
#include <functional>
#include <vector>

#include "round_fixture.h"

namespace quindle::test {
namespace {

// Checks a round from the outside: a test puts values into the shared game object, queues keys on
// the headless platform and advances time, then reads back the state and the platform's logs of
// random draws, sounds and presents. Scenario changes go in after startRound, since it resets
// player state and drops pending key hits; the tick parity survives it and is set beforehand.
// Tests of single steps use ticks, while those about frame timing run playRound and steer it from
// a present callback. Roll order, tick counts and positions are asserted exactly, so reordering
// the work inside a tick shows up here.
class RoundDriverTest : public RoundTest {};

TEST_F(RoundDriverTest, SetUpResetsBothPlayersAndGridsInEitherMode) {
    for (int mode : {SinglePlayer, TwoPlayerBattle}) {
        SCOPED_TRACE(mode);
        for (int n = 1; n <= 2; ++n) {
            // Leftovers of an earlier round go in first, so a field that set-up forgets keeps a
            // value the checks below can tell from a fresh one.
            game.grid(n).fill(3);
            PlayerState& ps = game.player(n);
            // The values are positional: moving or adding a field in PlayerState shifts them
            // without any change here.
            ps = PlayerState{Settle, 3, InputAction::Throw, 5, 44, 17, 8, 900, 2, 200, 4, 3};
            // The two players get different channels, 78 and 79, so the check further down catches
            // a swap as well as a reset. Set-up has to leave them alone.
            game.cueChannel(n) = 77 + n;
        }
        game.round.animCounter = 2;
        game.round.backdrop.offsetX = 123;
        game.round.backdrop.offsetY = -9;
        game.round.fadeLevel = 0.25f;
        game.round.fadeState = FadeDone;
        game.round.outcome = Player2GridFull;
        game.round.pauseRequested = 1;
        game.round.tickParity = 1;

        startRound(mode);

        const bool battle = mode == TwoPlayerBattle;
        for (int n = 1; n <= 2; ++n) {
            // Grid cells are numbered from 1, so the loop runs through gridCells inclusive. The
            // assertion stops at the first bad cell instead of reporting the whole grid.
            for (int c = 1; c <= gridCells; ++c) ASSERT_EQ(game.grid(n)[c], EmptyCell);
            const PlayerState& ps = game.player(n);
            EXPECT_EQ(ps.phase, Ready);
            EXPECT_EQ(ps.position, 16);
            EXPECT_EQ(ps.action, InputAction::None);
            EXPECT_GE(ps.bagKind, 0);
            // The bag is random, so only its range can be checked. The bound is 5 because a
            // special bag drawn first is swapped for kind 0.
            EXPECT_LE(ps.bagKind, 5);
            EXPECT_EQ(ps.flightCell, 0);
            EXPECT_EQ(ps.clearedCount, 0);
            // In battle the stored level is 99, yet the first bags are still rolled as for level
            // 1, so the draw cannot simply use this field.
            EXPECT_EQ(ps.level, battle ? 99 : 1);
            EXPECT_EQ(ps.score, 0);
            EXPECT_EQ(ps.energy, 35);
            EXPECT_EQ(ps.planeProgress, 0);
            EXPECT_EQ(ps.energyTick, 0);
            EXPECT_EQ(ps.flashTicks, 0);
            EXPECT_EQ(game.cueChannel(n), 77 + n);
        }
        EXPECT_EQ(game.round.animCounter, 8);
        EXPECT_EQ(game.round.layoutShift, battle ? 0 : 40);
        EXPECT_EQ(game.round.backdrop.offsetX, 0);
        EXPECT_EQ(game.round.backdrop.offsetY, 0);
        EXPECT_GE(game.round.backdrop.direction, 0);
        EXPECT_LE(game.round.backdrop.direction, 7);
        EXPECT_EQ(game.round.fadeLevel, 1.0f);
        EXPECT_EQ(game.round.fadeState, FadeIn);
        EXPECT_EQ(game.round.outcome, RoundRunning);
        EXPECT_EQ(game.round.pauseRequested, 0);
        EXPECT_EQ(game.round.tickParity, 1) << "the parity carries over from round to round";
        EXPECT_NE(game.roundTicker, 0);
    }
}

TEST_F(RoundDriverTest, SetUpDrawsTheFirstBagsAtLevelOneAndNeverASpecialBag) {
    // The rolls of a set-up: the drift direction, then player 1's two bag rolls, then
    // player 2's, both at level 1 whatever the mode.
    int replaced = 0;
    // Odd seeds run single player and even seeds battle. Two bags a seed make 3000 draws, enough
    // for the rare special bag to turn up and exercise its replacement.
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        hp.seedRandom(seed);
        // Cleared after seeding and before set-up, so the log holds the five draws of this set-up
        // and the fixed indexes below are right.
        hp.randomLog().clear();
        game.gameMode = seed % 2 ? SinglePlayer : TwoPlayerBattle;
        setUpRound(game);
        const auto& log = hp.randomLog();
        ASSERT_EQ(log.size(), 5u);
        EXPECT_EQ(log[0].lo, 0);
        EXPECT_EQ(log[0].hi, 7);
        EXPECT_EQ(game.round.backdrop.direction, log[0].result);
        for (int n = 1; n <= 2; ++n) {
            // Player 1's rolls are at indexes 1 and 2, player 2's at 3 and 4. Both players are
            // rolled in single player too, so the length of the log does not depend on the mode.
            const RandomCall& widen = log[static_cast<size_t>(2 * n - 1)];
            const RandomCall& kind = log[static_cast<size_t>(2 * n)];
            EXPECT_EQ(widen.hi, 25);
            // The first roll decides how wide the second one is: a 0 opens kinds 0 to 6, anything
            // else leaves just 0 and 1.
            EXPECT_EQ(kind.hi, widen.result == 0 ? 6 : 1);
            const int expected = kind.result == SpecialBag ? 0 : kind.result;
            EXPECT_EQ(game.player(n).bagKind, expected);
            if (kind.result == SpecialBag) ++replaced;
        }
    }
    EXPECT_GT(replaced, 0) << "no first special bag came up to be replaced";
}

TEST_F(RoundDriverTest, MusicStartsAtHalfVolumeOnlyWhenOn) {
    game.save.musicOn = 1;
    game.gameMode = SinglePlayer;
    setUpRound(game);
    const auto& log = hp.soundLog();
    // The assertion guards the two indexed reads. Play has to come before Volume, because the
    // volume is set on the channel that Play hands out.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].op, SoundCall::Play);
    EXPECT_EQ(log[0].sound, game.assets.bgm);
    EXPECT_EQ(game.musicChannel, log[0].channel);
    EXPECT_EQ(log[1].op, SoundCall::Volume);
    EXPECT_EQ(log[1].channel, game.musicChannel);
    EXPECT_FLOAT_EQ(log[1].value, 0.5f);

    hp.clearLogs();
    game.save.musicOn = 0;
    const ChannelRef before = game.musicChannel;
    setUpRound(game);
    EXPECT_TRUE(hp.soundLog().empty());
    // With music off the old channel reference stays in place, so musicChannel alone does not tell
    // whether music is playing; musicOn does.
    EXPECT_EQ(game.musicChannel, before);
}

TEST_F(RoundDriverTest, ThePressThatStartedTheRoundIsNotSeen) {
    // Both hits are queued before the round starts. If set-up did not discard them, the first tick
    // would end the round by Escape or put player 1's bag in flight.
    hp.addKeyHits(vk::Escape, 1);
    hp.addKeyHits(vk::RightCtrl, 1);
    startRound(SinglePlayer);
    ticks(1);
    EXPECT_EQ(game.round.outcome, RoundRunning);
    EXPECT_EQ(game.player(1).phase, Ready);
}

// The state before one tick, and the outcome that tick leaves.
struct EndCase {
    const char* name;
    int mode;
    // Runs after startRound and before the single tick, so it can build on a fresh round and queue
    // keys that set-up will not discard.
    std::function<void(Game&, HeadlessPlatform&)> before;
    int outcome;
};

// The entry cell is blocked, so the tired handler cannot throw, and the tick takes the last
// energy point while the handler is ready.
void exhaust(Game& g, int n) {
    PlayerState& ps = g.player(n);
    // The entry cell lies 60 past the player's position: from the starting position 16 that is
    // cell 76. The position must therefore be final before this line.
    g.grid(n)[ps.position + 60] = 0;
    ps.bagKind = 0;
    ps.energy = 1;
    // With the counter at 6 the very next tick takes an energy point, and with one point left that
    // brings the energy to 0.
    ps.energyTick = 6;
}
void pressEscape(HeadlessPlatform& h) { h.addKeyHits(vk::Escape, 1); }

// The combined cases fix the precedence. A full or emptied hold yields to Escape, a full hold also
// yields to an arriving plane, planes and Escape yield to exhaustion, and player 1's exhaustion
// beats player 2's. Moving one end check past another in the driver changes these results.
const EndCase endCases[] = {
    {"EscapeAlone", SinglePlayer, [](Game&, HeadlessPlatform& h) { pressEscape(h); }, QuitByEscape},
    {"EnergyOut", SinglePlayer, [](Game& g, HeadlessPlatform&) { exhaust(g, 1); },
     Player1OutOfEnergy},
    {"EscapeInTheTickTheEnergyRunsOut", SinglePlayer,
     [](Game& g, HeadlessPlatform& h) {
         exhaust(g, 1);
         pressEscape(h);
     },
     Player1OutOfEnergy},
    {"Player1PlanePastTheMark", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) { g.player(1).planeProgress = 305; }, Player1PlaneArrived},
    {"Player1PlaneOnTheMark", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) { g.player(1).planeProgress = 304; }, RoundRunning},
    {"Player2PlanePastTheMark", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) { g.player(2).planeProgress = 305; }, Player2PlaneArrived},
    {"BothPlanes", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         // 305 is the first value that counts, as 304 leaves the round running. Two arrivals in
         // one tick give an outcome of their own instead of one player's overwriting the other's.
         g.player(1).planeProgress = g.player(2).planeProgress = 305;
     },
     BothPlanesArrived},
    {"BothPlanesAndPlayer1Exhausted", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         g.player(1).planeProgress = g.player(2).planeProgress = 305;
         exhaust(g, 1);
     },
     Player1OutOfEnergy},
    {"BothPlanesAndPlayer2Exhausted", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         g.player(1).planeProgress = g.player(2).planeProgress = 305;
         exhaust(g, 2);
     },
     Player2OutOfEnergy},
    {"BothExhausted", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         exhaust(g, 1);
         exhaust(g, 2);
     },
     Player1OutOfEnergy},
    {"Player2IsNotWatchedInSinglePlayer", SinglePlayer,
     [](Game& g, HeadlessPlatform&) {
         // Either value would end a battle; in single player the end checks must skip player 2
         // altogether.
         g.player(2).energy = 0;
         g.player(2).planeProgress = 400;
     },
     RoundRunning},
    {"Player1HoldFull", SinglePlayer,
     [](Game& g, HeadlessPlatform&) { fillWithoutLines(g.grid(1)); }, Player1GridFull},
    {"Player1HoldFullInBattle", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) { fillWithoutLines(g.grid(1)); }, Player1GridFull},
    {"Player2HoldFull", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) { fillWithoutLines(g.grid(2)); }, Player2GridFull},
    {"BothHoldsFull", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         // Like the planes, two full holds in the same tick have a combined outcome, so neither
         // player is favoured by the order of the checks.
         fillWithoutLines(g.grid(1));
         fillWithoutLines(g.grid(2));
     },
     BothGridsFull},
    {"HoldFullAndEscape", SinglePlayer,
     [](Game& g, HeadlessPlatform& h) {
         fillWithoutLines(g.grid(1));
         pressEscape(h);
     },
     QuitByEscape},
    {"HoldFullAndAPlaneArrives", TwoPlayerBattle,
     [](Game& g, HeadlessPlatform&) {
         fillWithoutLines(g.grid(1));
         g.player(2).planeProgress = 305;
     },
     Player2PlaneArrived},
    {"HoldFullWhileSettling", SinglePlayer,
     [](Game& g, HeadlessPlatform&) {
         fillWithoutLines(g.grid(1));
         // The hold is judged when the handler is Ready. While bags settle a full grid may still
         // change, so the round goes on.
         g.player(1).phase = Settle;
     },
     RoundRunning},
    {"ALandingShadowDoesNotFillTheHold", SinglePlayer,
     [](Game& g, HeadlessPlatform&) {
         fillWithoutLines(g.grid(1));
         // One cell of the full hold becomes a landing shadow. Shadows are drawn into the grid but
         // count as free, so the hold is one bag short of full.
         g.grid(1)[cellOf(0, 0, 4)] = ShadowMarkerP1;
     },
     RoundRunning},
    {"EmptyHoldAtLevel20", SinglePlayer, [](Game& g, HeadlessPlatform&) { g.player(1).level = 20; },
     GridCleared},
    {"EmptyHoldAtLevel19", SinglePlayer, [](Game& g, HeadlessPlatform&) { g.player(1).level = 19; },
     RoundRunning},
    {"EmptyHoldInBattle", TwoPlayerBattle, [](Game&, HeadlessPlatform&) {}, RoundRunning},
    {"EmptyHoldAtLevel20AndEscape", SinglePlayer,
     [](Game& g, HeadlessPlatform& h) {
         g.player(1).level = 20;
         pressEscape(h);
     },
     QuitByEscape},
    {"EmptyHoldAtLevel20WhileAShadowShows", SinglePlayer,
     [](Game& g, HeadlessPlatform&) {
         g.player(1).level = 20;
         // The same rule from the other side: a hold containing just a shadow is empty and wins at
         // level 20.
         g.grid(1)[cellOf(0, 0, 0)] = ShadowMarkerP1;
     },
     GridCleared},
};

TEST_F(RoundDriverTest, TheLastTrueEndConditionOfATickWins) {
    for (const EndCase& c : endCases) {
        SCOPED_TRACE(c.name);
        // A new round for each case resets the outcome, the grids and the players and drops unread
        // keys, so no case depends on the one before it.
        startRound(c.mode);
        c.before(game, hp);
        ticks(1);
        EXPECT_EQ(game.round.outcome, c.outcome);
    }
}

TEST_F(RoundDriverTest, TheOutcomeIsNeverSetBackDuringARound) {
    startRound(SinglePlayer);
    pressEscape(hp);
    // The first tick reads the Escape hit. In the other two no end condition holds, which shows
    // that the outcome is not recomputed from nothing each tick.
    ticks(3);
    EXPECT_EQ(game.round.outcome, QuitByEscape);
}

TEST_F(RoundDriverTest, AFullHoldEndsTheRoundOnlyOnceTheHandlerIsReady) {
    startRound(SinglePlayer);
    BagGrid& grid = game.grid(1);
    fillWithoutLines(grid);
    const int entry = game.player(1).position + 60;  // row 3, column 3, layer 0
    grid[entry] = EmptyCell;
    // The kind must complete no line in the gap at the entry cell. A match would clear bags, and
    // the hold would not be full when the handler is ready again.
    game.player(1).bagKind = lineFreeKind(3, 3, 0);
    hp.addKeyHits(vk::RightCtrl, 1);

    int tick = 0;
    // The handler is already Ready before the throw, so without the test for tick 0 the loop would
    // end before it began. The bound of 20 below keeps a stuck phase from hanging the test.
    while (game.player(1).phase != Ready || tick == 0) {
        ++tick;
        ticks(1);
        ASSERT_LE(tick, 20);
        if (tick == 1) {
            EXPECT_EQ(game.player(1).phase, InFlight);
        }
        if (game.player(1).phase != Ready) {
            EXPECT_EQ(game.round.outcome, RoundRunning) << tick;
        }
    }
    // Thrown on tick 1, stopped by row 2 on tick 2, four ticks of settling, then the check.
    EXPECT_EQ(tick, 5);
    EXPECT_EQ(occupiedCells(grid), gridCells);
    EXPECT_EQ(game.round.outcome, Player1GridFull);
}

TEST_F(RoundDriverTest, AnEmptiedHoldWinsOnlyFromLevel20) {
    for (int level : {19, 20}) {
        SCOPED_TRACE(level);
        startRound(SinglePlayer);
        // A special bag on the floor: the check clears it and nothing else, and the hold is
        // empty once the turn is back at Ready.
        game.grid(1)[cellOf(0, 0, 0)] = SpecialBag;
        // Starting at CheckMatches skips the throw and the flight, so the tick count covers the
        // clearing and settling alone.
        game.player(1).phase = CheckMatches;
        game.player(1).level = level;
        int tick = 0;
        do {
            ++tick;
            ticks(1);
            ASSERT_LE(tick, 30);
            if (game.player(1).phase != Ready) {
                EXPECT_EQ(game.round.outcome, RoundRunning) << tick;
            }
        } while (game.player(1).phase != Ready);
        EXPECT_EQ(occupiedCells(game.grid(1)), 0);
        EXPECT_EQ(tick, 12);  // check, six flash ticks, removal, four settling ticks
        // Both runs end with the same empty hold; at level 19 play continues, at 20 the round is
        // won.
        EXPECT_EQ(game.round.outcome, level >= 20 ? GridCleared : RoundRunning);
    }
}

TEST_F(RoundDriverTest, HeldDirectionsCountOnEverySecondTickAcrossRounds) {
    // Set before startRound because set-up keeps the parity. A tick flips it first and then looks
    // at it, so the first tick sees 1 and the held key counts.
    game.round.tickParity = 0;
    startRound(SinglePlayer);
    hp.setKeyHeld(vk::Left, true);
    ticks(1);  // parity 1: kept
    // A step to the left subtracts 5 from the position: 16, then 11, then 6 on the next tick that
    // counts.
    EXPECT_EQ(game.player(1).position, 11);
    ticks(1);  // parity 0: dropped
    EXPECT_EQ(game.player(1).position, 11);
    ticks(1);
    EXPECT_EQ(game.player(1).position, 6);
    ASSERT_EQ(game.round.tickParity, 1);

    // The next round goes on from the parity the last one left.
    startRound(SinglePlayer);
    hp.setKeyHeld(vk::Left, true);
    ticks(1);
    // The last round ended at parity 1, so this first tick flips to 0 and drops the held key. The
    // move to 11 comes one tick later.
    EXPECT_EQ(game.player(1).position, 16);
    ticks(1);
    EXPECT_EQ(game.player(1).position, 11);

    // A throw is never thinned, even on a tick that drops directions.
    ASSERT_EQ(game.round.tickParity, 1);
    hp.addKeyHits(vk::RightCtrl, 1);
    ticks(1);
    EXPECT_EQ(game.round.tickParity, 0);
    EXPECT_EQ(game.player(1).phase, InFlight);
}

TEST_F(RoundDriverTest, PlayerTwoIsThinnedByTheSameParityInBattle) {
    game.round.tickParity = 0;
    startRound(TwoPlayerBattle);
    hp.setKeyHeld(vk::Left, true);  // player 1: cursor keys
    hp.setKeyHeld('A', true);       // player 2: W, A, S, D
    ticks(1);
    EXPECT_EQ(game.player(1).position, 11);
    // Both players must see the same parity. With a flip for each player, player 1 would see 1 and
    // move, while player 2 would see 0 and stay at 16.
    EXPECT_EQ(game.player(2).position, 11);
    ticks(1);
    EXPECT_EQ(game.player(1).position, 11);
    EXPECT_EQ(game.player(2).position, 11);
    EXPECT_EQ(game.round.tickParity, 0) << "one flip a tick, not one a player";
}

TEST_F(RoundDriverTest, PlayerTwoRestsInSinglePlayer) {
    startRound(SinglePlayer);
    const PlayerState before = game.player(2);
    hp.setKeyHeld('A', true);
    hp.addKeyHits(vk::Space, 1);
    // Fifty ticks leave ample time for a held direction or an energy drain to show if player 2
    // were being stepped.
    ticks(50);
    EXPECT_EQ(game.player(2).position, before.position);
    EXPECT_EQ(game.player(2).energy, before.energy);
    EXPECT_EQ(game.player(2).phase, Ready);
    // The hit is still pending because reading a key consumes its count and nothing in the round
    // has read this one.
    EXPECT_EQ(hp.keyHit(vk::Space), 1) << "player 2's throw key is not read in single player";
}

// Counts the ticks run between presented frames: each tick makes one drift draw.
struct PassRecorder {
    std::vector<int> ticksPerPresent;
    std::vector<Present> modes;
    // Position reached in the random log, so each present counts only the draws made since the one
    // before. The log must not be cleared while recording, or this index would point past its end.
    size_t seen = 0;
    void record(HeadlessPlatform& h) {
        int ticks = 0;
        const auto& log = h.randomLog();
        for (; seen < log.size(); ++seen) {
            // The drift draw is recognised by its range, 0 to 200. Another draw with the same
            // range would be counted as a tick.
            if (log[seen].lo == 0 && log[seen].hi == 200) ++ticks;
        }
        ticksPerPresent.push_back(ticks);
        modes.push_back(h.presentLog().back().mode);
    }
};

TEST_F(RoundDriverTest, TicksThatFellDueTogetherAllRunBeforeTheNextFrame) {
    startRound(SinglePlayer);
    PassRecorder rec;
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        rec.record(h);
        // The delay happens inside the fifth present, so the ticks it makes due run in the sixth
        // pass, which is index 5 below.
        if (count == 5) h.delay(230);  // the system was busy: four more ticks fall due
        if (count == 12) h.addKeyHits(vk::Escape, 1);
    });
    playRound(game);
    EXPECT_EQ(game.round.outcome, QuitByEscape);
    // Escape is queued during present 12 and read by the tick of pass 13. That pass still presents
    // its frame before the loop ends, hence 13.
    ASSERT_EQ(rec.ticksPerPresent.size(), 13u);
    for (size_t i = 0; i < rec.ticksPerPresent.size(); ++i) {
        EXPECT_EQ(rec.modes[i], Present::Now);
        EXPECT_EQ(rec.ticksPerPresent[i], i == 5 ? 4 : 1) << "pass " << i + 1;
    }
}

TEST_F(RoundDriverTest, APauseIsNotMadeUpByExtraTicks) {
    startRound(SinglePlayer);
    PassRecorder rec;
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        rec.record(h);
        // Queued during present 3, so pass 4 runs its tick and then pauses. Space ends the pause
        // after present 200, and Escape at 206 makes 207 the last present.
        if (count == 3) h.addKeyHits('H', 1);
        if (count == 200) h.addKeyHits(vk::Space, 1);  // about three seconds into the pause
        if (count == 206) h.addKeyHits(vk::Escape, 1);
    });
    playRound(game);
    EXPECT_EQ(game.round.outcome, QuitByEscape);
    EXPECT_EQ(game.round.pauseRequested, 0);
    EXPECT_EQ(game.round.fadeLevel, 0.0f) << "a pause ends the opening fade-in";
    ASSERT_EQ(rec.ticksPerPresent.size(), 207u);
    for (size_t i = 0; i < rec.ticksPerPresent.size(); ++i) {
        // Present 4 is the pause's first frame, shown at once after the pass's tick; the
        // pause frames after it are paced to the display; present 201 is the frame of the
        // pass that paused, with no tick of its own.
        const bool ticked = i <= 3 || i >= 201;
        const bool pacedPauseFrame = i >= 4 && i <= 199;
        EXPECT_EQ(rec.ticksPerPresent[i], ticked ? 1 : 0) << "present " << i + 1;
        EXPECT_EQ(rec.modes[i], pacedPauseFrame ? Present::Paced : Present::Now)
            << "present " << i + 1;
    }
}

TEST_F(RoundDriverTest, PressingHTwiceInOnePassDoesNotPause) {
    startRound(SinglePlayer);
    hp.onPresent([&](HeadlessPlatform& h, int count) {
        // Both hits arrive before the next pass reads the key, so it sees a count of 2, which must
        // not start a pause. A pause would leave paced frames in the log.
        if (count == 2) h.addKeyHits('H', 2);
        if (count == 4) h.addKeyHits(vk::Escape, 1);
    });
    playRound(game);
    for (const PresentCall& pc : hp.presentLog()) EXPECT_EQ(pc.mode, Present::Now);
    EXPECT_EQ(hp.presentLog().size(), 5u);
}

TEST_F(RoundDriverTest, FinishingFadesTheMusicOutThenShowsTheEnd) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        game.save.musicOn = music;
        startRound(SinglePlayer);
        // Copied before finishing, so the checks compare against the channel the music was started
        // on.
        const ChannelRef musicChannel = game.musicChannel;
        game.round.outcome = QuitByEscape;
        const int64_t start = hp.now();
        finishRound(game);

        const auto& log = hp.soundLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].op, SoundCall::Play);
        EXPECT_EQ(log[0].sound, game.assets.end);
        std::vector<float> volumes;
        size_t i = 1;
        // Collects the unbroken run of volume calls after the end sound. It leaves i at the first
        // other call, which has to be the Stop when music is on.
        for (; i < log.size() && log[i].op == SoundCall::Volume; ++i) {
            EXPECT_EQ(log[i].channel, musicChannel);
            volumes.push_back(log[i].value);
        }
        if (music == 1) {
            ASSERT_EQ(volumes.size(), 6u);
            // The fade begins by setting the current volume again: 0.5, 0.4, 0.3, 0.2, 0.1, then
            // about 0.
            for (size_t k = 0; k < 5; ++k)
                EXPECT_NEAR(volumes[k], 0.5f - 0.1f * static_cast<float>(k), 1e-6);
            // Repeated float subtraction can land slightly below zero, which the tolerance on the
            // next line would let through, so the sign is checked separately.
            EXPECT_GE(volumes[5], 0.0f);
            EXPECT_NEAR(volumes[5], 0.0f, 1e-6);
            ASSERT_LT(i, log.size());
            EXPECT_EQ(log[i].op, SoundCall::Stop);
            EXPECT_EQ(log[i].channel, musicChannel);
        } else {
            EXPECT_TRUE(volumes.empty());
            // With music off the channel may be left from an earlier round, so finishing must not
            // stop it.
            for (const SoundCall& s : log) EXPECT_NE(s.op, SoundCall::Stop);
        }
        // The music fade blocks before the result shows; then four seconds of result.
        ASSERT_FALSE(hp.presentLog().empty());
        // The 300 ms match the six volume calls at 50 ms each. Without music there is nothing to
        // wait for and the first frame comes at once.
        EXPECT_EQ(hp.presentLog().front().atMs - start, music == 1 ? 300 : 0);
        EXPECT_EQ(game.round.fadeState, FadeDone);
    }
}

TEST_F(RoundDriverTest, TheFadeInTakes34TicksAndTheFadeOut51Steps) {
    game.round.fadeLevel = 1.0f;
    game.round.fadeState = FadeIn;
    // The step must leave something after 33 calls and nothing after 34. A step of 0.03 does: 0.99
    // is gone after 33, and the last call is cut off at exactly 0.
    for (int i = 1; i <= 34; ++i) {
        stepFade(game.round);
        if (i < 34) {
            EXPECT_GT(game.round.fadeLevel, 0.0f) << i;
        }
    }
    EXPECT_EQ(game.round.fadeLevel, 0.0f);
    stepFade(game.round);
    EXPECT_EQ(game.round.fadeLevel, 0.0f);
    // The fade-in has no finished state. For the rest of a round the state stays FadeIn with the
    // level at 0, so code must not take FadeIn to mean that a fade is still visible.
    EXPECT_EQ(game.round.fadeState, FadeIn);

    game.round.fadeState = FadeOut;
    // Fifty steps leave the state at FadeOut, and the 51st both reports the end and holds the
    // level at exactly 1. Further steps change nothing.
    for (int i = 1; i <= 50; ++i) {
        stepFade(game.round);
        EXPECT_EQ(game.round.fadeState, FadeOut) << i;
    }
    stepFade(game.round);
    EXPECT_EQ(game.round.fadeState, FadeDone);
    EXPECT_EQ(game.round.fadeLevel, 1.0f);
    stepFade(game.round);
    EXPECT_EQ(game.round.fadeLevel, 1.0f);
}

TEST_F(RoundDriverTest, TheBackgroundCreepsOnePixelATickAndSometimesTurns) {
    // Offsets by direction, 0 to 7, each 45 degrees from its neighbour. Direction 7 is next to 0,
    // so wrapping either way is also a turn of one step.
    constexpr int dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    constexpr int dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    // The fixed seed matters: at step 0 a turn of +1 would take direction -1 to 0 instead of
    // wrapping it to 7, and at step 1 a turn of -1 would take 8 to 7 instead of 0.
    hp.seedRandom(7);
    int turns = 0, kept = 0;
    // Directions just outside the range wrap before the move.
    for (int step = 0; step < 6000; ++step) {
        if (step == 0) game.backdrop.direction = -1;
        if (step == 1) game.backdrop.direction = 8;
        const int before = game.backdrop.direction;
        const int x = game.backdrop.offsetX, y = game.backdrop.offsetY;
        // Emptied on each step, so the log shows whether this step made one draw or two.
        hp.randomLog().clear();
        stepBackgroundDrift(game);
        const auto& log = hp.randomLog();
        ASSERT_GE(log.size(), 1u);
        EXPECT_EQ(log[0].lo, 0);
        EXPECT_EQ(log[0].hi, 200);
        int expected = before;
        // One value of the 201 possible triggers a turn, about 30 times in 6000 steps. The second
        // draw may still be 0, which keeps the direction, so both results are counted.
        if (log[0].result == 1) {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[1].lo, -1);
            EXPECT_EQ(log[1].hi, 1);
            expected += log[1].result;
            ++(log[1].result == 0 ? kept : turns);
        } else {
            ASSERT_EQ(log.size(), 1u);
        }
        // The wrap comes after the turn and before the move, so the tables are indexed from 0 to 7
        // even when the step began at -1 or 8.
        if (expected < 0) expected = 7;
        if (expected > 7) expected = 0;
        if (step == 0) {
            EXPECT_EQ(expected, 7);
        }
        if (step == 1) {
            EXPECT_EQ(expected, 0);
        }
        ASSERT_EQ(game.backdrop.direction, expected);
        EXPECT_EQ(game.backdrop.offsetX - x, dx[expected]);
        EXPECT_EQ(game.backdrop.offsetY - y, dy[expected]);
    }
    EXPECT_GT(turns, 0);
    EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace quindle::test
