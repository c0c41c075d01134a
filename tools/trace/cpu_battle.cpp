// Headless battles of two computer levels, one line a round and a summary of the wins.
#include "cpu_battle.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>

#include "online/computer_battle.h"

namespace quindle::trace {

namespace {

constexpr int badInput = 2;
constexpr int64_t maxRounds = 1'000'000;

// Takes the whole text as a decimal number: "12x" fails because parsing stops before the end, and
// a number too big for 64 bits fails through ec. After a false return, value may already hold an
// out-of-range number.
bool number(const char* text, int64_t lo, int64_t hi, int64_t& value) {
    const std::string s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size() && value >= lo &&
           value <= hi;
}

int usage(const std::string& problem) {
    std::cerr << "quindle-trace: " << problem << "\n"
              << "usage: quindle-trace --cpu-battle A B --rounds N --seed S  (A, B: 4, 5 or 6)\n";
    return badInput;
}

}  // namespace

bool isCpuBattleCall(int argc, char** argv) {
    return argc >= 2 && std::string(argv[1]) == "--cpu-battle";
}

int runCpuBattle(int argc, char** argv) {
    // The program name, the flag, two levels and two name-value pairs make 8, so argv[i + 1]
    // exists for each option below.
    if (argc != 8) return usage("--cpu-battle takes two levels, --rounds N and --seed S");
    int64_t levels[2] = {0, 0}, rounds = 0, seed = 0;
    for (int i = 0; i < 2; ++i) {
        // The bounds are the scheme constants, but the messages spell out 4, 5 and 6, so both must
        // change together.
        if (!number(argv[2 + i], SchemeComputerEasy, SchemeComputerHard, levels[i])) {
            return usage(std::string("level '") + argv[2 + i] + "' is not 4, 5 or 6");
        }
    }
    for (int i = 4; i < 8; i += 2) {
        const std::string name = argv[i];
        if (name == "--rounds") {
            if (!number(argv[i + 1], 1, maxRounds, rounds))
                return usage("--rounds needs 1..1000000");
        } else if (name == "--seed") {
            if (!number(argv[i + 1], 0, UINT32_MAX, seed))
                return usage("--seed needs 0..4294967295");
        } else {
            return usage("unknown option '" + name + "'");
        }
    }
    // Zero can only mean that the option never came, as number() refuses anything below 1; giving
    // --seed twice leads here.
    if (rounds == 0) return usage("--rounds N is missing");

    int wins[3] = {0, 0, 0};  // draws and unfinished, player 1, player 2
    // Rounds count from 1, and each seed is worked out from the given seed and k alone, not from
    // earlier results.
    for (int k = 1; k <= rounds; ++k) {
        const auto r =
            online::playBattle(static_cast<int32_t>(levels[0]), static_cast<int32_t>(levels[1]),
                                 online::battleSeed(static_cast<uint32_t>(seed), k));
        wins[online::winnerOf(r.outcome)] += 1;
        std::cout << "round " << k << " outcome " << r.outcome << " ticks " << r.ticks << '\n';
    }
    // The order tells the players apart when both levels are equal.
    std::cout << "wins " << levels[0] << ": " << wins[1] << ", " << levels[1] << ": " << wins[2]
              << ", neither: " << wins[0] << " of " << rounds << '\n';
    std::cout.flush();
    // Tested after the flush, so output that could not be written gives status 1.
    return std::cout ? 0 : 1;
}

}  // namespace quindle::trace
