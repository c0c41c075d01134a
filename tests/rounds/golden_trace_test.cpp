// Recorded rounds replayed by quindle-trace and diffed against their kept traces, so any change
// of behaviour, tick by tick, shows. After a change that is meant, write the new traces with
// QUINDLE_UPDATE_GOLDEN=1 and read the diff before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the quindle-trace program on a kept script, catches its output in a temporary file and
// compares that line by line with the kept trace of the same name. Both tests go through
// replayMatches, which needs the tool to be built beforehand and stops at the first line that
// differs.
const fs::path toolPath = fs::path(QUINDLE_BUILD_DIR) / "quindle-trace";
const fs::path goldenDir = fs::path(QUINDLE_SOURCE_DIR) / "tests" / "rounds" / "golden";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A trace line is long; show where two of them part.
std::string around(const std::string& line, size_t at) {
    // Positions are unsigned, so taking 60 from a small one would wrap round. A difference at 10
    // shows the line from 0; one at 200 shows 140 to 299.
    const size_t from = at > 60 ? at - 60 : 0;
    return line.substr(from, 160);
}

void replayMatches(const std::string& name) {
    ASSERT_TRUE(fs::exists(toolPath)) << toolPath << " is not built";
    const fs::path script = goldenDir / (name + ".script");
    const fs::path expectedPath = goldenDir / (name + ".trace");
    // The process id keeps test programs running side by side apart, and the name does so for the
    // tests within one.
    const fs::path actualPath =
        fs::temp_directory_path() / ("quindle-golden-" + std::to_string(::getpid()) + "-" + name);
    const std::string command =
        "'" + toolPath.string() + "' '" + script.string() + "' > '" + actualPath.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string actual = quindle::test::readText(fs::path(actualPath).string());
    fs::remove(actualPath);

    // Only a value starting with 1 rewrites the trace. The temporary stream closes at the end of
    // its statement, so the comparison below reads the complete new file.
    if (const char* update = std::getenv("QUINDLE_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        std::cout << "wrote " << expectedPath << '\n';
    }

    const std::vector<std::string> want =
        lines(quindle::test::readText(fs::path(expectedPath).string()));
    const std::vector<std::string> got = lines(actual);
    ASSERT_FALSE(want.empty()) << expectedPath << " is missing or empty";
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (want[i] == got[i]) continue;
        // If one line is the start of the other, the count stops at the shorter one's end.
        size_t at = 0;
        while (at < want[i].size() && at < got[i].size() && want[i][at] == got[i][at]) ++at;
        FAIL() << name << ": line " << i + 1 << " (" << want[i].substr(0, want[i].find(' '))
               << ") differs at column " << at + 1 << "\n  kept:   ..." << around(want[i], at)
               << "\n  replay: ..." << around(got[i], at);
    }
    // Reached only when all shared lines agree, so a changed line is reported ahead of a changed
    // count.
    EXPECT_EQ(got.size(), want.size()) << name << ": the replay has a different number of lines";
}

TEST(GoldenTrace, SinglePlayerRoundReplaysAsRecorded) { replayMatches("single_round"); }

TEST(GoldenTrace, BattleReplaysAsRecorded) { replayMatches("battle_round"); }

}  // namespace
