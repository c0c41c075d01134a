// A trace script: the round's settings, then the ticks and drawings to run, as read and
// checked line by line before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"

namespace quindle::trace {

constexpr int joypadPorts = 2;

struct TickInput {
    std::vector<int> held;     // keys held during this tick only
    std::vector<int> presses;  // one pending press per entry, added just before the tick
    float axisX[joypadPorts] = {0.0f, 0.0f};
    float axisY[joypadPorts] = {0.0f, 0.0f};
    int32_t buttonPresses[joypadPorts] = {0, 0};  // presses of button 0
};

struct Step {
    enum Kind { Tick, Draw } kind;
    TickInput input;  // Tick only
};

struct Script {
    int32_t mode = SinglePlayer;
    uint32_t seed = 1;
    int32_t schemeP1 = SchemeCursorCtrl;
    int32_t schemeP2 = SchemeWasdSpace;
    int32_t endless = 0;
    int32_t parity = 0;
    RecordCounters counters{};
    std::vector<Step> steps;
};

struct ScriptError {
    int line;  // 1-based line of the script; the line after the last one for what is missing
    std::string what;
};

// Reads and checks a whole script. Either a script or the first error found.
struct ParseResult {
    std::optional<Script> script;
    ScriptError error;
};
ParseResult parseScript(std::istream& in);

}  // namespace quindle::trace
