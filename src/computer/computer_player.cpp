// The computer player's levels and its pace: a reaction time after each new bag, a search over
// the lanes it can reach before its energy forces a throw, a walk there one held step at a time
// and a throw; the lesser levels now and then take a worse lane or stop to hesitate.
#include "computer/computer_player.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "computer/evaluation.h"
#include "game/bag_grid.h"
#include "player/handler.h"

namespace quindle::computer {

namespace {

using enum InputAction;

struct Traits {
    int reactionLow, reactionHigh;  // ticks from a new bag to the first move
    int lesserLanePercent;          // how often it takes one of the next best lanes instead
    int hesitatePercent;            // at each step of a walk, how often it stops a while
    int hesitateLow, hesitateHigh;  // how long such a stop lasts, in ticks
    int noise;                      // how far its judgement of a lane wanders, in points
    bool wholeChain;                // counts a chain of clears, not only the first clearing
    Weights weights;
    int lanesPerTick;  // lanes weighed a tick, so thinking never holds up a tick for long
    int deeperLanes;   // how many of the best lanes it follows one bag further
};

constexpr Traits easyTraits{14, 20, 35, 12, 3, 10, 160, false, {0, 0, 3, 0}, 10, 0};
constexpr Traits normTraits{8, 12, 12, 5, 2, 6, 40, false, {2, 1, 4, 10}, 10, 0};
constexpr Traits hardTraits{5, 6, 0, 0, 0, 0, 0, true, {2, 1, 4, 0}, 20, 3};

const Traits& traitsOf(int32_t level) {
    if (level == Hard) return hardTraits;
    if (level == Norm) return normTraits;
    return easyTraits;
}

constexpr int pointsPerCell = 100;
constexpr int winPoints = 1'000'000;
constexpr int pointsPerTick = 2;  // a nearer lane leaves more energy and time
constexpr int unreachable = std::numeric_limits<int32_t>::min();
constexpr int lastSafeEnergy = 2;  // below it the handler throws by itself
constexpr int topKind = 5;

int laneColumn(int lane) { return (lane - 1) / layers; }
int laneLayer(int lane) { return (lane - 1) % layers; }

// Held steps to walk from one lane to another: a diagonal moves both ways at once.
int stepsBetween(int from, int to) {
    return std::max(std::abs(laneColumn(to) - laneColumn(from)),
                    std::abs(laneLayer(to) - laneLayer(from)));
}

// Ticks from now to a throw along `lane`: the rest of the reaction, two ticks a held step (the
// round keeps a held direction every second tick), and the throw's own tick.
int ticksToThrow(const ComputerSeat& seat, const View& view, int lane) {
    const int waiting = std::max(0, seat.reaction - seat.sinceBag);
    return waiting + 2 * stepsBetween(view.self.position, lane) + 1;
}

// Whether the energy lasts until the throw: the countdown loses a point every d + 1 ticks.
bool reachable(const View& view, int ticks) {
    const int32_t kind = view.self.bagKind;
    const int32_t every = (kind >= topKind ? 1 : 6 - kind) + 1;
    const int32_t lost = (view.self.energyTick + ticks) / every;
    return view.self.energy - lost >= lastSafeEnergy;
}

void startBag(ComputerSeat& seat, const Traits& t) {
    seat.sinceBag = 0;
    seat.reaction = seat.stream.between(t.reactionLow, t.reactionHigh);
    seat.target = 0;
    seat.lanesWeighed = 0;
    seat.pause = 0;
    seat.copySeed = seat.stream.next();
    seat.laneScores.fill(unreachable);
    seat.deeperWeighed = 0;
    seat.deeperScores.fill(0);
}

int laneScore(const ThrowResult& r, const Traits& t) {
    if (!r.thrown) return unreachable;
    if (r.lost) return -winPoints;
    if (r.won) return winPoints;
    const int cleared = t.wholeChain ? r.cleared : r.firstClear;
    return cleared * pointsPerCell + holdScore(r.grid, t.weights);
}

void weighLanes(ComputerSeat& seat, const Traits& t, const View& view, int player) {
    const RoundCopy copy = copyOf(view, player, seat.copySeed);
    const int last = std::min(laneCount, seat.lanesWeighed + t.lanesPerTick);
    for (int lane = seat.lanesWeighed + 1; lane <= last; ++lane) {
        int score = laneScore(throwAlong(copy, player, lane), t);
        if (score != unreachable && t.noise > 0) score += seat.stream.between(0, t.noise);
        seat.laneScores[static_cast<size_t>(lane)] = score;
    }
    seat.lanesWeighed = last;
}

// The best lanes by their first look, best first.
std::array<int, laneCount> bestFirst(const ComputerSeat& seat) {
    std::array<int, laneCount> lanes{};
    for (int i = 0; i < laneCount; ++i) lanes[static_cast<size_t>(i)] = i + 1;
    std::stable_sort(lanes.begin(), lanes.end(), [&seat](int a, int b) {
        return seat.laneScores[static_cast<size_t>(a)] > seat.laneScores[static_cast<size_t>(b)];
    });
    return lanes;
}

// One step of the look a bag further: a lane among the best, and one kind the next bag can be
// (every ordinary kind is as likely), with the best the next throw then makes of the hold.
constexpr int stepsPerTick = 4;
constexpr int ordinaryKinds = 6;

void weighDeeper(ComputerSeat& seat, const Traits& t, const View& view, int player) {
    const RoundCopy copy = copyOf(view, player, seat.copySeed);
    const std::array<int, laneCount> best = bestFirst(seat);
    const int total = t.deeperLanes * ordinaryKinds;
    for (int n = 0; n < stepsPerTick && seat.deeperWeighed < total; ++n, ++seat.deeperWeighed) {
        const int lane = best[static_cast<size_t>(seat.deeperWeighed / ordinaryKinds)];
        const int32_t kind = seat.deeperWeighed % ordinaryKinds;
        if (seat.laneScores[static_cast<size_t>(lane)] == unreachable) continue;
        RoundCopy after;
        const ThrowResult first = throwAlong(copy, player, lane, &after);
        if (first.won || first.lost) continue;
        PlayerState& next = after.round.player(player);
        next.bagKind = kind;
        int bestNext = -winPoints;
        for (int second = 1; second <= laneCount; ++second) {
            bestNext = std::max(bestNext, laneScore(throwAlong(after, player, second), t));
        }
        seat.deeperScores[static_cast<size_t>(lane)] += bestNext / ordinaryKinds;
    }
    if (seat.deeperWeighed < total) return;
    for (int i = 0; i < t.deeperLanes; ++i) {
        const size_t lane = static_cast<size_t>(best[static_cast<size_t>(i)]);
        if (seat.laneScores[lane] != unreachable) seat.laneScores[lane] += seat.deeperScores[lane];
    }
    // Lanes not followed further are judged as if their next bag could make nothing of them.
    for (int i = t.deeperLanes; i < laneCount; ++i) {
        const size_t lane = static_cast<size_t>(best[static_cast<size_t>(i)]);
        if (seat.laneScores[lane] != unreachable) seat.laneScores[lane] = unreachable;
    }
}

// The lane to walk to once every lane is weighed: the best the energy reaches, or now and then
// one of the next best. 0 when no entry is open.
int chooseLane(ComputerSeat& seat, const Traits& t, const View& view) {
    std::array<std::pair<int, int>, laneCount> ranked{};
    int count = 0;
    for (int lane = 1; lane <= laneCount; ++lane) {
        int score = seat.laneScores[static_cast<size_t>(lane)];
        if (score == unreachable) continue;
        const int ticks = ticksToThrow(seat, view, lane);
        if (!reachable(view, ticks) && lane != view.self.position) continue;
        score -= pointsPerTick * ticks;
        ranked[static_cast<size_t>(count++)] = {score, lane};
    }
    if (count == 0) return 0;
    std::sort(ranked.begin(), ranked.begin() + count,
              [](const auto& a, const auto& b) { return a.first > b.first; });
    int pick = 0;
    if (count > 1 && seat.stream.between(1, 100) <= t.lesserLanePercent) {
        pick = seat.stream.between(1, std::min(count - 1, 3));
    }
    return ranked[static_cast<size_t>(pick)].second;
}

}  // namespace

void seedSeat(ComputerSeat& seat, uint32_t seed) {
    seat = ComputerSeat{};
    seat.stream.seed32(seed);
    seat.seeded = 1;
}

InputAction decide(ComputerSeat& seat, int32_t level, const View& view, int player) {
    const Traits& t = traitsOf(level);
    const int32_t phase = view.self.phase;
    // A new bag is in hand from the tick the thrown one lands; the first bag from the start.
    const bool landed = (seat.lastPhase == Ready || seat.lastPhase == InFlight) && phase != Ready &&
                        phase != InFlight;
    if (seat.reaction == 0 || landed) {
        startBag(seat, t);
    } else {
        seat.sinceBag += 1;
    }
    seat.lastPhase = phase;

    // Thinking starts as soon as the bag is in hand: the copies play out the settling first.
    if (seat.target == 0) {
        if (seat.lanesWeighed < laneCount) weighLanes(seat, t, view, player);
        if (seat.lanesWeighed < laneCount) return None;
        if (seat.deeperWeighed < t.deeperLanes * ordinaryKinds) {
            weighDeeper(seat, t, view, player);
            if (seat.deeperWeighed < t.deeperLanes * ordinaryKinds) return None;
        }
        seat.target = chooseLane(seat, t, view);
        if (seat.target == 0) return None;  // every entry blocked: nothing to do but wait
    }
    if (phase != Ready) return None;
    if (seat.sinceBag < seat.reaction) return None;
    if (seat.pause > 0) {
        seat.pause -= 1;
        return None;
    }
    if (view.self.position == seat.target) return Throw;
    if (t.hesitatePercent > 0 && seat.stream.between(1, 100) <= t.hesitatePercent) {
        seat.pause = seat.stream.between(t.hesitateLow, t.hesitateHigh);
        return None;
    }
    return stepTowards(view.self.position, seat.target);
}

InputAction playerTwoAction(Game& game) {
    ComputerSeat& seat = game.computerSeat;
    if (seat.seeded == 0) {
        const int32_t seed = game.platform.randomInt(0, std::numeric_limits<int32_t>::max());
        seedSeat(seat, static_cast<uint32_t>(seed));
    }
    return decide(seat, game.save.controlSchemeP2, viewOf(game.round, 2), 2);
}

}  // namespace quindle::computer
