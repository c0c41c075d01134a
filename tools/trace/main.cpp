// quindle-trace: replays a round script (the file named by the only argument, or standard
// input) and prints the game state after every tick and drawing.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "trace_replay.h"
#include "trace_script.h"

namespace {

constexpr int badInput = 2;
constexpr const char* toolName = "quindle-trace";

int usage() {
    std::cerr << "usage: " << toolName << " [SCRIPT]  (reads standard input without SCRIPT)\n";
    return badInput;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quindle::trace;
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
    replay(*parsed.script, trace);
    std::cout << trace.str();
    std::cout.flush();
    return std::cout ? 0 : 1;
}
