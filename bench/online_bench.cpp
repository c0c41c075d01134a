// Figures of network rounds: desyncs over many simulated bot rounds on the link table, the
// ticks run again per tick at a 150 ms round trip, the largest lead and longest stall with one
// clock running fast, and the snapshot's size and the time to run eight ticks again.
//   online_bench [--rounds=N]   N simulated rounds over the link table (default 10000, about
//                               half a minute on six cores)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/bot.h"
#include "rounds_argument.h"
#include "online/net_round.h"
#include "support/net_duel.h"

namespace quindle {
namespace {

using online::NetSnapshot;
using online::RollbackSession;
using test::DuelResult;
using test::DuelSetup;

// Ticks run again between one new tick and the next: the value below which 99 % of ticks lie.
int64_t p99(const std::array<int64_t, 9>& counts) {
    // With counts 150, 45, 4 and 1 the total is 200 and the running sum goes 150, 195, 199, so the
    // first to reach 198 is index 2, which is the answer.
    int64_t total = 0;
    for (int64_t c : counts) total += c;
    int64_t seen = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        // Cross-multiplied to stay in whole numbers. With no ticks counted at all, 0 >= 0 holds at
        // once and the result is 0.
        if (seen * 100 >= total * 99) return static_cast<int64_t>(i);
    }
    return static_cast<int64_t>(counts.size() - 1);
}

// Running totals for one link. The counts add up and the lead and stall keep their maximum, so the
// order in which rounds are added makes no difference. It has no lock of its own; playRounds
// guards it.
struct Tally {
    int64_t rounds = 0, desyncs = 0, unfinished = 0, ticks = 0;
    int32_t largestLead = 0;
    int64_t longestStallUs = 0;
    std::array<int64_t, 9> runAgain{};
    std::array<int64_t, 11> outcomes{};

    void add(const DuelResult& r) {
        ++rounds;
        desyncs += r.desync ? 1 : 0;
        unfinished += r.finished ? 0 : 1;
        ticks += r.confirmedA + 1;
        largestLead = std::max(largestLead, r.largestLead);
        longestStallUs = std::max(longestStallUs, r.longestStallUs);
        for (size_t i = 0; i < runAgain.size(); ++i) runAgain[i] += r.runAgainPerTick[i];
        // An outcome outside 0 to 10 would index past the array, so it is left out here, though
        // its round still counts above.
        if (r.outcomeA >= 0 && r.outcomeA <= 10) ++outcomes[static_cast<size_t>(r.outcomeA)];
    }
};

// Plays `rounds` rounds, round k with seed k + 1 on `linkOf(k)`, spread over a few threads.
template <class LinkOf>
std::vector<Tally> playRounds(int rounds, size_t links, LinkOf linkOf, int delay) {
    // One tally a link, sized before the threads start so that no element moves while they write.
    // `links` must not be zero, as it divides the round number below.
    std::vector<Tally> tallies(links);
    std::mutex lock;
    std::atomic<int> next{0};
    // hardware_concurrency may return 0 when the count is unknown; the outer max then still gives
    // one thread.
    const unsigned threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // The atomic counter hands each round to exactly one thread, so a slow round holds up
            // only its own thread.
            for (int k = next++; k < rounds; k = next++) {
                // Links take turns: 10 rounds over 4 links give 3, 3, 2 and 2. With fewer rounds
                // than links, the last tallies stay empty.
                const size_t which = static_cast<size_t>(k) % links;
                const DuelResult r =
                    test::playDuel(DuelSetup{static_cast<uint32_t>(k + 1), delay, linkOf(which)});
                // Locked only once the duel is over, so duels run side by side and just the adding
                // waits.
                std::lock_guard<std::mutex> g(lock);
                tallies[which].add(r);
            }
        });
    }
    // The threads hold references to the locals above, so all must end before the return.
    for (auto& t : pool) t.join();
    return tallies;
}

void printFigures(int rounds) {
    const auto& table = test::linkTable();
    std::printf("Network rounds: %d simulated bot rounds over the link table, delay 1\n", rounds);
    const std::vector<Tally> byLink = playRounds(
        rounds, table.size(), [&](size_t i) { return table[i]; }, 1);
    // Gathers only the fields summed in the loop below; its lead, stall and run-again counts stay
    // zero.
    Tally all;
    for (size_t i = 0; i < table.size(); ++i) {
        const Tally& t = byLink[i];
        std::printf(
            "  %-52s rounds %5lld  desyncs %lld  unfinished %lld  lead %d  stall %lld ms"
            "  run again p99 %lld\n",
            table[i].name.c_str(), static_cast<long long>(t.rounds),
            static_cast<long long>(t.desyncs), static_cast<long long>(t.unfinished), t.largestLead,
            static_cast<long long>(t.longestStallUs / 1000),
            static_cast<long long>(p99(t.runAgain)));
        all.desyncs += t.desyncs;
        all.unfinished += t.unfinished;
        all.ticks += t.ticks;
        for (size_t o = 0; o < all.outcomes.size(); ++o) all.outcomes[o] += t.outcomes[o];
    }
    std::printf("  desyncs in %d rounds: %lld (goal 0); rounds not finished: %lld; ticks %lld\n",
                rounds, static_cast<long long>(all.desyncs), static_cast<long long>(all.unfinished),
                static_cast<long long>(all.ticks));
    std::printf("  outcomes:");
    // Starts at 1, so rounds tallied under outcome 0 are not printed.
    for (size_t o = 1; o < all.outcomes.size(); ++o)
        std::printf(" %zu:%lld", o, static_cast<long long>(all.outcomes[o]));
    std::printf("\n");

    // A twentieth of the rounds but at least 60: 10000 gives 500, while 200 would give 10 and is
    // raised to 60.
    const int rtRounds = std::max(60, rounds / 20);
    const Tally rt = playRounds(
                         rtRounds, 1, [](size_t) { return test::roundTrip150(); }, 1)
                         .front();
    std::printf(
        "  ticks run again per tick at a 150 ms round trip, delay 1, %d rounds: p99 %lld "
        "(goal <= 3)\n",
        rtRounds, static_cast<long long>(p99(rt.runAgain)));
    // Picked by position, so the link table needs at least four entries, and reordering it changes
    // which link this line reports.
    const Tally& fast = byLink[3];
    std::printf(
        "  %s, %lld rounds: largest lead %d ticks (goal <= 2), longest stall %lld ms "
        "(goal <= 100)\n",
        table[3].name.c_str(), static_cast<long long>(fast.rounds), fast.largestLead,
        static_cast<long long>(fast.longestStallUs / 1000));
    std::printf("  snapshot: %zu bytes\n", sizeof(NetSnapshot));
    std::fflush(stdout);
}

// A round a few hundred ticks in, both holds busy, with the inputs of eight more ticks.
struct Midround {
    Midround() {
        s = online::startNetRound(21, 0);
        online::Bot a(1, 1), b(2, 2);
        for (int t = 0; t < 400; ++t) online::tickNetRound(s, {a.decide(s), b.decide(s)}, effects);
        // s is not advanced here: it stays at the point from which the benchmarks replay these
        // inputs.
        for (int t = 0; t < 8; ++t) inputs.push_back({a.decide(s), b.decide(s)});
    }
    TickEffects effects;
    NetSnapshot s;
    std::vector<TickInputs> inputs;
};

void BM_RunEightTicksAgain(benchmark::State& state) {
    Midround m;
    for (auto _ : state) {
        // A fresh copy each time, or the round would play on from one iteration to the next. The
        // time therefore includes one copy, which BM_SnapshotCopy measures alone.
        NetSnapshot again = m.s;
        for (const TickInputs& in : m.inputs) online::tickNetRound(again, in, m.effects);
        benchmark::DoNotOptimize(again);
    }
}
BENCHMARK(BM_RunEightTicksAgain);

void BM_SnapshotCopy(benchmark::State& state) {
    Midround m;
    NetSnapshot copy;
    for (auto _ : state) {
        copy = m.s;
        benchmark::DoNotOptimize(copy);
        // Makes the compiler treat memory as read, so the copy's writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(sizeof(NetSnapshot));
}
BENCHMARK(BM_SnapshotCopy);

void BM_Checksum(benchmark::State& state) {
    Midround m;
    // The snapshot never changes between iterations; using the result keeps the call from being
    // optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(online::checksum(m.s));
}
BENCHMARK(BM_Checksum);

}  // namespace
}  // namespace quindle

int main(int argc, char** argv) {
    return quindle::bench::runWithRounds(argc, argv, 10000, quindle::printFigures);
}
