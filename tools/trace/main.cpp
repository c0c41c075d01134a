// quindle-trace: replays a round script (the file named by the only argument, or standard
// input) and prints the game state after every tick and drawing; or, with --replay, the same
// for a network round's replay file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_battle.h"
#include "net_peer.h"
#include "online/replay_file.h"
#include "online/replay_trace.h"
#include "shell/command_line.h"
#include "script_run.h"
#include "trace_script.h"

namespace {

constexpr int badInput = 2;
constexpr int badReplay = 1;
constexpr const char* toolName = "quindle-trace";

int usage() {
    std::cerr << "usage: " << toolName << " [SCRIPT]  (reads standard input without SCRIPT)\n"
              << "       " << toolName << " --replay FILE\n"
              << "       " << toolName
              << " --host PORT --rounds N --seed S [--delay D] [--speed X] [--ticks T] [--stats]\n"
              << "       " << toolName
              << " --join HOST:PORT --rounds N [--speed X] [--ticks T] [--stats]\n"
              << "       " << toolName << " --cpu-battle A B --rounds N --seed S\n";
    return badInput;
}

// The trace of a replay file, or one line on what is wrong with it and status 1.
int traceReplayFile(const std::string& path) {
    using namespace quindle::online;
    auto refuse = [&path](const std::string& problem) {
        std::cerr << toolName << ": " << path << ": " << problem << '\n';
        return badReplay;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return refuse("a folder, not a replay");
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse("cannot open the replay");
    // Read in pieces, so what is held grows with the file, and stop one byte past the largest
    // replay there can be.
    std::vector<uint8_t> bytes;
    constexpr size_t piece = 64 * 1024;
    while (file && bytes.size() <= maxReplayBytes) {
        const size_t had = bytes.size();
        bytes.resize(had + piece);
        file.read(reinterpret_cast<char*>(bytes.data() + had), piece);
        bytes.resize(had + static_cast<size_t>(file.gcount()));
    }
    if (bytes.size() > maxReplayBytes) return refuse("too large to be a Quindle replay");
    const ReadReplay read = decodeReplay(bytes.data(), bytes.size(), quindle::gameVersion());
    if (!read.replay) return refuse(read.problem);
    // Played through once to judge it, so nothing reaches standard output for a bad replay;
    // then again, written as it runs, so a long one is never held in memory.
    const std::string problem = playReplay(*read.replay);
    if (!problem.empty()) return refuse(problem);
    NetSnapshot last;
    playReplay(*read.replay,
               [&last](int32_t tick, const NetSnapshot& s, const quindle::TickEffects& run) {
                   writeTraceLine(std::cout, tick < 0 ? "S" : "T", tick + 1, s, run);
                   last = s;
               });
    writeTraceEnd(std::cout, static_cast<int>(read.replay->ticks()), last);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quindle::trace;
    if (isNetPeerCall(argc, argv)) return runNetPeer(argc, argv);
    if (isCpuBattleCall(argc, argv)) return runCpuBattle(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--replay") {
        if (argc != 3) return usage();
        return traceReplayFile(argv[2]);
    }
    if (argc > 2) return usage();

    ParseResult parsed;
    std::string source = "standard input";
    if (argc == 2) {
        source = argv[1];
        std::error_code ec;
        std::ifstream file(source, std::ios::binary);
        if (!file || std::filesystem::is_directory(source, ec)) {
            std::cerr << toolName << ": " << source << ": cannot open the script\n";
            return badInput;
        }
        parsed = parseScript(file);
    } else {
        parsed = parseScript(std::cin);
    }
    if (!parsed.script) {
        std::cerr << toolName << ": " << source << ": line " << parsed.error.line << ": "
                  << parsed.error.what << '\n';
        return badInput;
    }

    // The whole trace is composed first, so nothing reaches standard output when it fails.
    std::ostringstream trace;
    runScript(*parsed.script, trace);
    std::cout << trace.str();
    std::cout.flush();
    return std::cout ? 0 : 1;
}
