// The round's rules as one tick on a value: the start, the tick in its fixed order and the end
// checks.
#include "round/round_tick.h"

#include "game/bag_grid.h"
#include "game/screen.h"
#include "grid/grid_drawing.h"
#include "player/energy.h"
#include "player/panel.h"
#include "round/turn.h"

namespace quindle {

namespace {

constexpr int singlePlayerLevel = 1;
constexpr int battleLevel = 99;
constexpr int singlePlayerLayoutShift = 40;
constexpr int battleLayoutShift = 0;
// The first bag of a round is never the special one.
constexpr int32_t firstBagSpecial = SpecialBag;
constexpr int32_t firstBagReplacement = 0;

constexpr int planeMark = 304;
constexpr int gridClearedLevel = 20;

// Held directions count on every second tick only; a throw is never thinned.
void thinHeldDirection(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    // The parity flips before player 1's thinning and stays put for player 2, so both lose their
    // directions on the same tick: parity 1 keeps them, 0 drops them.
    if (round.tickParity == 0 && ps.action != InputAction::Throw) ps.action = InputAction::None;
}

// A full grid counts only in the Ready phase; while a thrown bag is still being worked through,
// later steps may yet free cells.
bool readyWithFullGrid(const RoundState& round, int player) {
    return occupiedCells(round.grid(player)) == gridCells && round.player(player).phase == Ready;
}

// Energy drains in every phase, but running out during a flight does not end the round, since
// nextBag refills it on landing. The test is below 1 because stepEnergy can go under 0.
bool exhausted(const RoundState& round, int player) {
    const PlayerState& ps = round.player(player);
    return ps.energy < 1 && ps.phase == Ready;
}

void checkGridEnds(RoundState& round) {
    const bool full1 = readyWithFullGrid(round, 1);
    const bool full2 = readyWithFullGrid(round, 2);
    // Later assignments replace earlier ones, so the both-full case comes last. In single player
    // grid 2 is emptied at the start and gets no turn, so full2 stays false.
    if (full1) round.outcome = Player1GridFull;
    if (full2) round.outcome = Player2GridFull;
    if (full1 && full2) round.outcome = BothGridsFull;
    const PlayerState& p1 = round.player(1);
    // The level condition keeps a single-player round from ending at once, since it starts with an
    // empty grid at level 1.
    if (occupiedCells(round.grid(1)) == 0 && p1.phase == Ready && p1.level >= gridClearedLevel &&
        !round.battle()) {
        round.outcome = GridCleared;
    }
}

// The order is the precedence, lowest first: a plane arrival replaces Escape, and if both players
// are exhausted on one tick, player 1's check comes last and Player1OutOfEnergy stands.
void checkRoundEnds(RoundState& round, bool escapePending) {
    if (escapePending) round.outcome = QuitByEscape;
    if (round.battle()) {
        const bool arrived1 = round.player(1).planeProgress > planeMark;
        const bool arrived2 = round.player(2).planeProgress > planeMark;
        if (arrived1) round.outcome = Player1PlaneArrived;
        if (arrived2) round.outcome = Player2PlaneArrived;
        if (arrived1 && arrived2) round.outcome = BothPlanesArrived;
        if (exhausted(round, 2)) round.outcome = Player2OutOfEnergy;
    }
    if (exhausted(round, 1)) round.outcome = Player1OutOfEnergy;
}

}  // namespace

void startRound(RoundState& round, int32_t mode, int32_t endlessEnergy, Rolls& source,
                TickEffects& effects) {
    effects.clear();
    LoggedRolls rolls(source, effects.rolls);
    RoundState fresh;
    fresh.gameMode = mode;
    fresh.endlessEnergy = endlessEnergy;
    fresh.tickParity = round.tickParity;
    emptyGrid(fresh.grid(1));
    emptyGrid(fresh.grid(2));
    fresh.backdrop.direction = rolls.roll(RollStream::Backdrop, 0, driftDirections - 1);
    // nextBag reads the mode and level from the round, so the fresh state must be in place before
    // the first bags are drawn.
    round = fresh;

    // Both first bags are drawn while the level is still 1, whatever the mode.
    nextBag(round, 1, rolls);
    nextBag(round, 2, rolls);
    for (int n = 1; n <= 2; ++n) {
        if (round.player(n).bagKind == firstBagSpecial) round.player(n).bagKind = firstBagReplacement;
    }

    const bool battle = round.battle();
    round.layoutShift = battle ? battleLayoutShift : singlePlayerLayoutShift;
    // Set only after the draws: at level 99 the first bags could be drawn up to kind 5, where
    // level 1 normally gives 0 or 1.
    round.player(1).level = battle ? battleLevel : singlePlayerLevel;
    round.player(2).level = battle ? battleLevel : singlePlayerLevel;
}

// Adds to the effects without clearing them, so a caller that runs this outside stepRound has to
// clear them itself.
void runPlayerTurns(RoundState& round, const TickInputs& inputs, const RoundRules& rules,
                    Rolls& rolls, TickEffects& effects) {
    std::vector<RecordCount>* records = rules.keepsRecords ? &effects.records : nullptr;
    const int players = round.battle() ? 2 : 1;
    for (int n = 1; n <= players; ++n) {
        round.player(n).action = inputs[static_cast<size_t>(n - 1)].action;
        if (n == 1) {
            round.tickParity += 1;
            if (round.tickParity > 1) round.tickParity = 0;
        }
        thinHeldDirection(round, n);
        stepPlayerTurn(round, n, rolls, effects.cues, records);
    }
}

void stepRound(RoundState& round, const TickInputs& inputs, const RoundRules& rules,
               Rolls& source, TickEffects& effects) {
    // Cleared ahead of the early return, so a tick on a finished network round does not report the
    // previous tick's effects again.
    effects.clear();
    if (rules.stopsAtOutcome && round.outcome != RoundRunning) return;
    LoggedRolls rolls(source, effects.rolls);
    // Has to precede the turns, or shadows made by this tick would be gone before a picture could
    // show them.
    if (rules.shadowsClearedAtTickStart) {
        expireShadows(round, 1);
        if (round.battle()) expireShadows(round, 2);
    }
    runPlayerTurns(round, inputs, rules, rolls, effects);
    stepFade(round);
    stepBackgroundDrift(round.backdrop, rolls);
    checkGridEnds(round);
    checkRoundEnds(round, inputs[0].escape || inputs[1].escape);
    if (rules.frameStepInTick) {
        clampPanelNumbers(round.player(1));
        if (round.battle()) clampPanelNumbers(round.player(2));
        if (round.fadeState == FadeIn) stepAnimCounter(round);
    }
}

}  // namespace quindle
