// Reading a trace script: one command a line, every number checked before anything runs.
#include "trace_script.h"

#include <charconv>
#include <limits>
#include <set>
#include <sstream>

namespace quindle::trace {

namespace {

// Limits are held in 64 bits, wider than the fields they guard, so a number is compared before it
// is narrowed.
constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();
// One past the largest seed: 4294967296, where a uint32_t ends at 4294967295.
constexpr int64_t seedEnd = int64_t{1} << 32;
constexpr int keyCodeMax = 255;

// Thrown by the helpers below with the message alone. parseScript() catches it and adds the line
// number, so the helpers need not know where they are in the script.
struct Failure {
    std::string what;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Keeps empty parts, so a stray comma is not lost: 1,,2 gives 1, an empty part and 2, and empty
// text gives one empty part. The number readers then reject the empty part.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// A decimal integer within lo..hi, named `what` in the message when it is not one.
int64_t integer(const std::string& text, int64_t lo, int64_t hi, const std::string& what) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so end != last catches 12x. Digits
    // too many for 64 bits are still consumed to the end and fall through to the range message.
    if (text.empty() || ec == std::errc::invalid_argument || end != last) {
        throw Failure{what + " '" + text + "' is not a decimal integer"};
    }
    // On overflow from_chars leaves value at 0, which could lie within lo..hi, so ec is tested
    // ahead of the bounds.
    if (ec == std::errc::result_out_of_range || value < lo || value > hi) {
        throw Failure{what + " " + text + " is out of range " + std::to_string(lo) + ".." +
                      std::to_string(hi)};
    }
    return value;
}

// A decimal fraction such as -0.51 or 1, within -1..1.
float axisValue(const std::string& text, const std::string& what) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    size_t digits = 0, dots = 0;
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] >= '0' && text[j] <= '9') {
            ++digits;
        } else if (text[j] == '.') {
            ++dots;
        } else {
            // Zeroing the count makes the test after the loop fail whatever digits came before:
            // 1e0 is refused here, though from_chars would read it.
            digits = 0;
            break;
        }
    }
    if (digits == 0 || dots > 1) throw Failure{what + " '" + text + "' is not a decimal number"};
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < -1.0f || value > 1.0f) throw Failure{what + " " + text + " is out of range -1..1"};
    return value;
}

// Order and repeats are kept: 32,32 gives two entries, which under P means two presses.
std::vector<int> keyList(const std::string& text, const std::string& name) {
    std::vector<int> keys;
    for (const std::string& part : splitList(text)) {
        keys.push_back(static_cast<int>(integer(part, 0, keyCodeMax, name + " key code")));
    }
    return keys;
}

// Starts from a tick with no input and fills in what the words name, so a bare tick is valid.
// words[0] is the command itself, hence the loop from 1.
TickInput tickInput(const std::vector<std::string>& words) {
    TickInput input;
    std::set<std::string> seen;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        if (eq == std::string::npos) throw Failure{"tick: '" + w + "' is not NAME=VALUE"};
        const std::string name = w.substr(0, eq), value = w.substr(eq + 1);
        // A repeat would overwrite the earlier value, so H=1 H=2 is an error, while H=1,2 holds
        // both keys.
        if (!seen.insert(name).second) throw Failure{"tick: " + name + " given twice"};
        if (name == "H") {
            input.held = keyList(value, "H");
        } else if (name == "P") {
            input.presses = keyList(value, "P");
        } else if (name == "A0" || name == "A1") {
            const int port = name[1] - '0';
            const std::vector<std::string> xy = splitList(value);
            if (xy.size() != 2) throw Failure{"tick: " + name + " needs two values x,y"};
            input.axisX[port] = axisValue(xy[0], name + " x");
            input.axisY[port] = axisValue(xy[1], name + " y");
        } else if (name == "B0" || name == "B1") {
            const int port = name[1] - '0';
            input.buttonPresses[port] =
                static_cast<int32_t>(integer(value, 0, int32Max, name + " presses"));
        } else {
            throw Failure{"tick: unknown input '" + name + "' (H, P, A0, A1, B0 or B1)"};
        }
    }
    return input;
}

// count leaves out the command word: seed 7 has two words and is checked with a count of 1.
void expectArgs(const std::vector<std::string>& words, size_t count, const std::string& form) {
    if (words.size() != count + 1) throw Failure{"expected '" + form + "'"};
}

}  // namespace

// Mode comes first, so later commands can depend on it; settings follow in free order, and the
// first tick or draw closes them. The first Failure ends the reading and the half-filled script is
// dropped. Checks that need the whole script wait until after the loop.
ParseResult parseScript(std::istream& in) {
    Script script;
    bool haveMode = false;
    std::set<std::string> settingsSeen;
    int32_t cpuLevel = 0;
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so error numbers match the
            // script as written.
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::vector<std::string> words = splitWords(line);
            if (words.empty() || words[0][0] == '#') continue;
            const std::string& command = words[0];

            if (!haveMode) {
                if (command != "mode")
                    throw Failure{"the first command must be 'mode single' or 'mode battle'"};
                expectArgs(words, 1, "mode single|battle");
                if (words[1] == "single") {
                    script.mode = SinglePlayer;
                } else if (words[1] == "battle") {
                    script.mode = TwoPlayerBattle;
                } else {
                    throw Failure{"mode '" + words[1] + "' is neither single nor battle"};
                }
                haveMode = true;
                continue;
            }

            if (command == "tick") {
                script.steps.push_back({Step::Tick, tickInput(words)});
                continue;
            }
            if (command == "draw") {
                expectArgs(words, 0, "draw");
                script.steps.push_back({Step::Draw, {}});
                continue;
            }

            // Everything else is a setting of the round, which is set up once before the
            // first tick or drawing.
            const bool known = command == "mode" || command == "seed" || command == "schemes" ||
                               command == "endless" || command == "parity" ||
                               command == "counters" || command == "cpu";
            // Tested ahead of the checks on order, so a misspelt command after a tick is reported
            // as unknown rather than misplaced.
            if (!known) throw Failure{"unknown command '" + command + "'"};
            if (command == "mode") throw Failure{"mode given twice"};
            if (!script.steps.empty())
                throw Failure{command + " must come before the first tick or draw"};
            if (!settingsSeen.insert(command).second) throw Failure{command + " given twice"};
            if (command == "seed") {
                expectArgs(words, 1, "seed N");
                script.seed = static_cast<uint32_t>(integer(words[1], 0, seedEnd - 1, "seed"));
            } else if (command == "schemes") {
                expectArgs(words, 2, "schemes P1 P2");
                script.schemeP1 =
                    static_cast<int32_t>(integer(words[1], int32Min, int32Max, "scheme"));
                script.schemeP2 =
                    static_cast<int32_t>(integer(words[2], int32Min, int32Max, "scheme"));
            } else if (command == "cpu") {
                expectArgs(words, 1, "cpu 4|5|6");
                if (script.mode != TwoPlayerBattle) throw Failure{"cpu needs 'mode battle'"};
                cpuLevel = static_cast<int32_t>(
                    integer(words[1], SchemeComputerEasy, SchemeComputerHard, "cpu level"));
            } else if (command == "endless") {
                expectArgs(words, 1, "endless 0|1");
                script.endless = static_cast<int32_t>(integer(words[1], 0, 1, "endless"));
            } else if (command == "parity") {
                expectArgs(words, 1, "parity 0|1");
                script.parity = static_cast<int32_t>(integer(words[1], 0, 1, "parity"));
            } else {
                // counters is what remains of the known names. A new setting needs a place in
                // known and a branch above this one, or its words would be read as counters.
                expectArgs(words, recordCounterCount, "counters C0 ... C25 (26 numbers)");
                for (int i = 0; i < recordCounterCount; ++i) {
                    script.counters[static_cast<size_t>(i)] = static_cast<int32_t>(
                        integer(words[static_cast<size_t>(i) + 1], int32Min, int32Max, "counter"));
                }
            }
        }
    } catch (const Failure& f) {
        return {std::nullopt, {number, f.what}};
    }
    // getline also ends the loop at the end of the input; bad() singles out a read error, which
    // could otherwise pass for a short script.
    if (in.bad()) return {std::nullopt, {number, "the script could not be read"}};
    if (!haveMode)
        return {std::nullopt, {number + 1, "no mode line ('mode single' or 'mode battle')"}};
    // The computer is player two's scheme: cpu names it in place of the second scheme.
    if (cpuLevel != 0) {
        // Waits for the whole script because cpu and schemes may come in either order. schemeP2
        // has a default, which must not count as a clash, so it is compared only if schemes was
        // given: cpu 5 alone is fine, cpu 5 with schemes 0 5 agrees, and with schemes 0 4 it
        // fails.
        if (settingsSeen.count("schemes") != 0 && script.schemeP2 != cpuLevel) {
            return {std::nullopt,
                    {number + 1, "cpu and schemes name different schemes for player two"}};
        }
        script.schemeP2 = cpuLevel;
    }
    return {script, {}};
}

}  // namespace quindle::trace
