// What a local round and a network round do differently, by design, and nothing else: every
// round runs through the one tick (round_tick.h) under one of these.
//
// Where the rolls come from is the other difference, and it is the caller's: a local round
// rolls from the platform's one stream (PlatformRolls), a network round from a stream a player
// and one for the backdrop, kept in its snapshot (StreamRolls), so that correcting one player's
// input never changes the other's bags.
#pragma once

namespace quindle {

struct RoundRules {
    // A landing shadow is shown on one picture only. A local round's frame clears it once drawn
    // (endFrame); a network round draws when it likes, so its tick clears the last tick's
    // shadows as it starts.
    bool shadowsClearedAtTickStart = false;
    // A local round's frame holds the panels' numbers to what they can show and moves the blink
    // on while the round fades in (beginFrame); a network round does both at the end of each
    // tick, so no picture writes its state.
    bool frameStepInTick = false;
    // Only a round played on this computer counts towards its record counters.
    bool keepsRecords = true;
    // A network round that has its outcome stays as it is, however many ticks are run on it; a
    // later tick of a local round's pass may still replace the outcome of an earlier one.
    bool stopsAtOutcome = false;
};

inline constexpr RoundRules localRound{};
inline constexpr RoundRules networkRound{
    .shadowsClearedAtTickStart = true,
    .frameStepInTick = true,
    .keepsRecords = false,
    .stopsAtOutcome = true,
};

}  // namespace quindle
