// The --rounds=N argument of the benchmark programs that print figures before their benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quindle::bench {

// Prints the figures from --rounds=N (or `defaultRounds`), then runs the benchmarks with the
// other arguments.
template <typename Figures>
int runWithRounds(int argc, char** argv, int defaultRounds, Figures printFigures) {
    int rounds = defaultRounds;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    printFigures(rounds);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quindle::bench
