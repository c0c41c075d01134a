// Figures of the computer player: the win rates of its levels against each other and the test
// players over seeded battles, the time it thinks a tick, and its reaction to a new bag.
//   computer_bench [--rounds=N]   N battles a pair (default 200), each side playing player one
//                                 in half of them
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "online/computer_battle.h"
#include "computer/computer_player.h"
#include "rounds_argument.h"

namespace quindle {
namespace {

using online::Side;

struct Pair {
    const char* name;
    int32_t who, against;
    int goalPercent;
    int wins = 0;
};

const char* nameOf(int32_t who) {
    switch (who) {
        case SchemeComputerEasy:
            return "EASY";
        case SchemeComputerNorm:
            return "NORM";
        case SchemeComputerHard:
            return "HARD";
        case online::TestBot:
            return "the online test bot";
        default:
            return "a random thrower";
    }
}

// Wins of `who` in `rounds` battles, player one in the odd rounds, player two in the even.
int winsOf(int32_t who, int32_t against, int rounds, uint32_t seed) {
    int wins = 0;
    for (int k = 1; k <= rounds; ++k) {
        const bool first = k % 2 == 1;
        const auto r = online::playBattle(first ? who : against, first ? against : who,
                                            online::battleSeed(seed, k));
        if (online::winnerOf(r.outcome) == (first ? 1 : 2)) ++wins;
    }
    return wins;
}

void printWinTable(int rounds) {
    std::vector<Pair> pairs{
        {"HARD against EASY", SchemeComputerHard, SchemeComputerEasy, 90},
        {"HARD against NORM", SchemeComputerHard, SchemeComputerNorm, 70},
        {"NORM against EASY", SchemeComputerNorm, SchemeComputerEasy, 70},
        {"HARD against the online test bot", SchemeComputerHard, online::TestBot, 95},
        {"EASY against a random thrower", SchemeComputerEasy, online::RandomThrower, 60},
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < pairs.size(); ++i) {
        threads.emplace_back([&pairs, i, rounds] {
            Pair& p = pairs[i];
            p.wins = winsOf(p.who, p.against, rounds, 1000u + static_cast<uint32_t>(i));
        });
    }
    for (std::thread& t : threads) t.join();
    std::printf("computer player: wins in %d seeded battles a pair\n", rounds);
    for (const Pair& p : pairs) {
        std::printf("  %-34s %5.1f %%  (goal >= %d %%)\n", p.name, 100.0 * p.wins / rounds,
                    p.goalPercent);
    }
}

// A side's reaction to each new bag: the ticks from the bag's appearance to its first move.
struct Reaction {
    int32_t lastPhase = Ready;
    int32_t waited = -1;  // ticks since the bag appeared, -1 once it has moved
    int fewest = battleTicksUnset;
    int64_t total = 0, bags = 0;
    static constexpr int battleTicksUnset = 1 << 30;

    void see(const PlayerState& ps, InputAction action, bool first) {
        const bool landed = (lastPhase == Ready || lastPhase == InFlight) && ps.phase != Ready &&
                            ps.phase != InFlight;
        lastPhase = ps.phase;
        if (first || landed) waited = 0;
        if (waited < 0) return;
        if (action != InputAction::None) {
            fewest = std::min(fewest, waited);
            total += waited;
            bags += 1;
            waited = -1;
            return;
        }
        waited += 1;
    }
};

// One level against HARD, timing every tick of its thinking.
void printThinkingAndReaction(int rounds) {
    std::printf(
        "computer player: thinking a tick and reaction to a new bag, %d battles a level "
        "against HARD\n",
        rounds);
    for (int32_t level : {SchemeComputerEasy, SchemeComputerNorm, SchemeComputerHard}) {
        std::vector<int64_t> nanos;
        Reaction reaction;
        for (int k = 1; k <= rounds; ++k) {
            const uint32_t seed = online::battleSeed(77, k);
            online::NetSnapshot s = online::startNetRound(seed, k % 2);
            Side measured(level, 1, seed ^ 0x5bd1e995u), other(SchemeComputerHard, 2, seed);
            for (int t = 0; s.round.outcome == RoundRunning && t < online::battleTickLimit; ++t) {
                const auto start = std::chrono::steady_clock::now();
                const TickInput mine = measured.decide(s);
                const auto end = std::chrono::steady_clock::now();
                nanos.push_back(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
                reaction.see(s.round.players[0], mine.action, t == 0);
                online::tickNetRound(s, {mine, other.decide(s)});
            }
        }
        std::sort(nanos.begin(), nanos.end());
        const auto at = [&nanos](double share) {
            return static_cast<double>(nanos[static_cast<size_t>(share * (nanos.size() - 1))]) /
                   1e6;
        };
        std::printf(
            "  %s: thinking p50 %.4f ms, p99 %.4f ms (goal <= 0.3), max %.3f ms "
            "(goal <= 2) over %zu ticks; reaction fewest %d ticks, mean %.1f\n",
            nameOf(level), at(0.5), at(0.99), at(1.0), nanos.size(), reaction.fewest,
            reaction.bags > 0 ? static_cast<double>(reaction.total) / reaction.bags : 0.0);
    }
    std::printf("  reaction goals: EASY >= 14, NORM >= 8, HARD >= 5 ticks\n");
    std::fflush(stdout);
}

// A tick on which HARD weighs its lanes, from a round a few hundred ticks in.
void BM_HardThinkingTick(benchmark::State& state) {
    online::NetSnapshot s = online::startNetRound(5, 0);
    Side a(SchemeComputerHard, 1, 1), b(SchemeComputerHard, 2, 2);
    for (int t = 0; t < 300; ++t) online::tickNetRound(s, {a.decide(s), b.decide(s)});
    const computer::View view = computer::viewOf(s.round, 1);
    ComputerSeat seat;
    computer::seedSeat(seat, 3);
    for (auto _ : state) {
        ComputerSeat fresh = seat;
        benchmark::DoNotOptimize(computer::decide(fresh, SchemeComputerHard, view, 1));
    }
}
BENCHMARK(BM_HardThinkingTick);

}  // namespace
}  // namespace quindle

int main(int argc, char** argv) {
    return quindle::bench::runWithRounds(argc, argv, 200, [](int rounds) {
        quindle::printWinTable(rounds);
        quindle::printThinkingAndReaction(std::max(1, rounds / 10));
    });
}
