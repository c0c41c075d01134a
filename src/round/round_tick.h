// The round's rules as one tick on a value: its start, one tick from both players' inputs, and
// what the tick caused. Every round runs through it: a local round and battle, a network round,
// a replay, the trace tool and a look ahead on a copy. It asks no platform anything.
#pragma once

#include <vector>

#include "game/game.h"
#include "game/rolls.h"
#include "round/round_rules.h"
#include "round/tick_input.h"

namespace quindle {

// What a tick (or a start) caused, for its driver: the cues to be heard, every roll made in
// order, and the changes to the record counters (none under rules that keep no records).
struct TickEffects {
    std::vector<CueEvent> cues;
    std::vector<Roll> rolls;
    std::vector<RecordCount> records;
    void clear() {
        cues.clear();
        rolls.clear();
        records.clear();
    }
};

// A round's start: both holds emptied, a fresh round of `mode` that keeps the tick parity it
// had, the backdrop back in its corner with a new direction, both first bags dealt and the
// levels and layout of the mode.
void startRound(RoundState& round, int32_t mode, int32_t endlessEnergy, Rolls& rolls,
                TickEffects& effects);

// One tick: for player 1 then (in battle) player 2 the action is set, the parity flips before
// player 1's, held directions are thinned on alternate ticks, and the player's turn runs; then
// the fade, the backdrop's drift and the end checks (the last true one wins; Esc of either
// player is the pending Esc). The rules add what a network round does in its tick.
void stepRound(RoundState& round, const TickInputs& inputs, const RoundRules& rules, Rolls& rolls,
               TickEffects& effects);

// The players' share of a tick alone, without the fade, the drift and the end checks.
void runPlayerTurns(RoundState& round, const TickInputs& inputs, const RoundRules& rules,
                    Rolls& rolls, TickEffects& effects);

}  // namespace quindle
