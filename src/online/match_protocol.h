// The timing of an online match, every constant in one place and each derived from the tick
// rate: how long a silent link is waited for, how long each wait between rounds lasts, how
// often the two sides ask each other the round trip. The match session, the rollback session,
// the message decoders and the tools all take them from here.
#pragma once

#include <cstdint>

#include "game/game.h"

namespace quindle::online {

constexpr int64_t tickPeriodUs = 1'000'000 / roundTickRate;
constexpr int64_t secondUs = tickPeriodUs * roundTickRate;

// The largest input delay of a network round, in ticks: an input read for tick t acts at t + 3
// at the latest, so a sender's inputs reach at most this far past its tick.
constexpr int largestInputDelay = 3;

// After this long without a datagram the match shows "CONNECTION LOST" (a round is held)...
constexpr int64_t lostAfterUs = secondUs;
// ...and counts down this long; the match ends when the other side is not back by then.
constexpr int64_t lostGraceUs = 5 * secondUs;
// Each side asks the round trip about four times a second, in a round and between rounds
// alike: the answers keep a quiet link from looking lost, so a silent one is noticed in the
// same second anywhere. The seventh of a tick more keeps the pings from falling at the same
// moment of every tick, when the other side may be busy drawing its frame: the answers that
// waited for that are a few among the others, not all of them.
constexpr int64_t pingEveryUs = 5 * tickPeriodUs + tickPeriodUs / 7;
// The 3 2 1 before a round: three steps of this long.
constexpr int countFrom = 3;
constexpr int64_t countStepUs = 14 * tickPeriodUs;
// A guest waits this long for the host's start of a round.
constexpr int64_t roundStartWaitUs = 10 * secondUs;
// The rematch question is open this long; then the match ends for both sides.
constexpr int64_t rematchWaitUs = 120 * secondUs;
// The player who left a round keeps answering this long, so the other side confirms its Esc.
constexpr int64_t leaveDrainUs = secondUs;
// The host's first tick of a round waits half the round trip, at most this long.
constexpr int64_t hostStartWaitMostUs = 5 * tickPeriodUs;

}  // namespace quindle::online
