// quindle-trace run as a program: bad scripts refused with a line number, and short scripts
// whose traces are checked against the rules of the game.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Both folders come in as string macros from the build, so the tests find the tool and the scripts
// whatever directory they are started in.
const std::string toolPath = std::string(QUINDLE_BUILD_DIR) + "/quindle-trace";
const std::string scriptDir = std::string(QUINDLE_SOURCE_DIR) + "/tests/trace/scripts/";

// The status is the tool's own exit code, or -1 when it did not exit by itself, for instance
// because a signal ended it. A crash therefore matches neither the 0 nor the 2 the tests expect.
struct ToolRun {
    int status;
    std::string out, err;
};

// Runs the tool with `arguments` (already quoted), standard input from `input` when given.
ToolRun runTool(const std::string& arguments, const std::string& input = "") {
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for successive calls within one process, so no run reads another's files.
    static int runs = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("quindle-trace-test-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // shell opens it. The file is written even for empty input; the tool then meets end of file at
    // once and never waits on the terminal.
    std::ofstream(dir / "in") << input;
    // Only the paths are quoted here. The arguments are pasted in as they are, so that one string
    // can carry several of them; a caller quotes any path it passes.
    const std::string command = "'" + toolPath + "' " + arguments + " < '" + (dir / "in").string() +
                                "' > '" + (dir / "out").string() + "' 2> '" +
                                (dir / "err").string() + "'";
    // On POSIX this is a wait status and not the exit code, hence the two macros below.
    const int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                quindle::test::readText((dir / "out").string()),
                quindle::test::readText((dir / "err").string())};
    // The folder may go only now: the initialiser above has already read both output files into
    // the result.
    fs::remove_all(dir);
    return run;
}

// Without arguments the tool takes its script from standard input, which spares the short scripts
// a file of their own.
ToolRun runScriptText(const std::string& text) { return runTool("", text); }
ToolRun runScriptFile(const std::string& name) { return runTool("'" + scriptDir + name + "'"); }

// ---- reading a trace back ----

struct RandomCall {
    // One draw as the trace prints it, lo:hi:result. The bounds tell the tests which draw it was:
    // 25 begins a new bag, 200 is the background's.
    int lo, hi, result;
};
// Printed as player:cue, with players counted from 1. The defaulted comparison lets whole cue
// lists be checked with one EXPECT_EQ, which also catches an extra cue or a wrong order.
struct Cue {
    int player, cue;
    bool operator==(const Cue&) const = default;
};
// Indexes into a player's twelve numbers, in the order the trace prints them. The enum is unscoped
// so that a name works directly as an index; moving an entry would make every later one read the
// wrong number.
enum Field {
    Phase,
    Position,
    Action,
    BagKind,
    FlightCell,
    ClearedCount,
    Level,
    Score,
    Energy,
    PlaneProgress,
    EnergyTick,
    FlashTicks
};

// One line of the trace. An E record fills only its counters and the others leave those empty. The
// tick stays 0 except in T records, and in a single-player trace the second player's arrays stay
// zero.
struct Record {
    std::string kind;  // S, T, D or E
    int tick = 0;
    int out = 0;
    std::array<std::array<int, 12>, 2> p{};
    // Cell 0 is unused, so cell numbers serve as indexes unchanged. A cell is 20 * row + position,
    // and a position is a column's floor cell (1, 6, 11 or 16) plus a layer from 0 to 4: position
    // 17 in row 3 is cell 77.
    std::array<std::array<int, 81>, 2> g{};  // cells 1..80
    int anim = 0;
    std::vector<RandomCall> r;
    std::vector<Cue> c;
    std::vector<int> counters;
};

// Empty text gives an empty list. An item that does not start with a number makes stoi throw,
// which ends the test as a failure.
std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ',')) out.push_back(std::stoi(item));
    return out;
}

// Returns what follows "name=", so "out=0" gives "0" and "r=" gives an empty string. A wrong name
// is reported but does not stop the reading; the std::min keeps substr from throwing when the word
// is shorter than the prefix.
std::string valueOf(const std::string& word, const std::string& name) {
    EXPECT_EQ(word.substr(0, name.size() + 1), name + "=") << "field order";
    return word.substr(std::min(word.size(), name.size() + 1));
}

// Reads every record, checking the layout of each line as it goes.
std::vector<Record> parseTrace(const std::string& text, bool battle) {
    std::vector<Record> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> w;
        std::istringstream words(line);
        for (std::string x; words >> x;) w.push_back(x);
        // Extraction with >> swallows runs of blanks, so the split words could not show a doubled
        // space; the raw line has to be searched.
        EXPECT_EQ(line.find("  "), std::string::npos) << "single spaces: " << line.substr(0, 40);
        Record rec;
        rec.kind = w.at(0);
        // The index of the next word to read. Only T lines carry a tick number after the kind, so
        // the fields start at word 1 or word 2, and each read below moves on by one.
        size_t i = 1;
        if (rec.kind == "E") {
            EXPECT_EQ(w.size(), 2u);
            rec.counters = numbers(valueOf(w.at(1), "counters"));
            EXPECT_EQ(rec.counters.size(), 26u);
            records.push_back(rec);
            continue;
        }
        if (rec.kind == "T") rec.tick = std::stoi(w.at(i++));
        // Six fields in a single game: out, p1, g1, anim, r and c. A battle adds p2 and g2 between
        // g1 and anim.
        EXPECT_EQ(w.size(), i + (battle ? 8 : 6)) << line.substr(0, 40);
        rec.out = std::stoi(valueOf(w.at(i++), "out"));
        for (int n = 0; n < (battle ? 2 : 1); ++n) {
            const std::string suffix = std::to_string(n + 1);
            const std::vector<int> p = numbers(valueOf(w.at(i++), "p" + suffix));
            const std::vector<int> g = numbers(valueOf(w.at(i++), "g" + suffix));
            EXPECT_EQ(p.size(), 12u);
            EXPECT_EQ(g.size(), 80u);
            // The second bound matters when a list is too short: the count check above has failed
            // without stopping, and the copy must not run past the end.
            for (size_t k = 0; k < 12 && k < p.size(); ++k) rec.p[n][k] = p[k];
            for (size_t k = 0; k < 80 && k < g.size(); ++k) rec.g[n][k + 1] = g[k];
        }
        rec.anim = std::stoi(valueOf(w.at(i++), "anim"));
        // An empty list yields no items, so a tick without draws leaves the vector empty. The cues
        // below work the same way.
        std::stringstream rs(valueOf(w.at(i++), "r"));
        for (std::string call; std::getline(rs, call, ',');) {
            RandomCall rc{};
            EXPECT_EQ(std::sscanf(call.c_str(), "%d:%d:%d", &rc.lo, &rc.hi, &rc.result), 3) << call;
            rec.r.push_back(rc);
        }
        std::stringstream cs(valueOf(w.at(i++), "c"));
        for (std::string cue; std::getline(cs, cue, ',');) {
            Cue c{};
            EXPECT_EQ(std::sscanf(cue.c_str(), "%d:%d", &c.player, &c.cue), 2) << cue;
            rec.c.push_back(c);
        }
        records.push_back(rec);
    }
    return records;
}

// The records of a script run that must succeed: S first, ticks numbered from 1, E last.
std::vector<Record> traceOf(const std::string& scriptName, bool battle) {
    const ToolRun run = runScriptFile(scriptName);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<Record> recs = parseTrace(run.out, battle);
    EXPECT_GE(recs.size(), 2u);
    EXPECT_EQ(recs.front().kind, "S");
    EXPECT_EQ(recs.back().kind, "E");
    int tick = 0;
    // Drawings may stand between ticks without using up a number, so only T records advance the
    // count.
    for (const Record& r : recs) {
        if (r.kind == "T") {
            EXPECT_EQ(r.tick, ++tick);
        }
    }
    return recs;
}

// The record of tick n (S is tick 0).
const Record& atTick(const std::vector<Record>& recs, int n) {
    // The result refers into the caller's vector, which must outlive it. D and E records are never
    // found here, so tests reach those by index.
    for (const Record& r : recs) {
        if ((n == 0 && r.kind == "S") || (r.kind == "T" && r.tick == n)) return r;
    }
    // ASSERT macros return without a value and cannot be used in a function that returns one. The
    // failure is recorded and the first record stands in so that the test can go on.
    ADD_FAILURE() << "no record for tick " << n;
    return recs.front();
}

// Besides this value the tests meet bag kinds from 0 up, 8 for a cell that is flashing before its
// removal, and 11 for a landing shadow.
constexpr int Empty = -1;
constexpr int CueCombo = 1, CueLand = 2, CueThrow = 3;

// ---- bad input ----

TEST(TraceTool, RefusesBadScriptsNamingTheLine) {
    // Twenty-five zeros, so that the case below can append a 26th number that is one too large for
    // a signed 32-bit integer. With the count right, only the range can be refused.
    std::string counters = "counters";
    for (int i = 0; i < 25; ++i) counters += " 0";
    struct BadCase {
        std::string script;
        int line;
        std::string what;
    };
    const BadCase cases[] = {
        {"", 1, "no mode line"},
        {"# only a comment\n\n", 3, "no mode line"},
        {"seed 3\nmode single\n", 1, "first command"},
        {"mode solo\n", 1, "neither single nor battle"},
        {"mode single\nmode battle\n", 2, "twice"},
        {"mode single\nseed 4294967296\n", 2, "out of range"},
        {"mode single\nseed -1\n", 2, "out of range"},
        {"mode single\nseed 12x\n", 2, "not a decimal integer"},
        {"mode single\nseed 0x10\n", 2, "not a decimal integer"},
        {"mode single\nschemes 1\n", 2, "schemes P1 P2"},
        {"mode single\nendless 2\n", 2, "out of range"},
        {"mode single\nparity 1\nparity 0\n", 3, "twice"},
        {"mode single\ncounters 1 2 3\n", 2, "26 numbers"},
        {"mode single\n" + counters + " 2147483648\n", 2, "out of range"},
        {"mode single\ntick\nseed 2\n", 3, "before the first tick"},
        {"mode single\ndraw\nendless 1\n", 3, "before the first tick"},
        {"mode single\ntick H=256\n", 2, "out of range"},
        {"mode single\ntick P=32,,33\n", 2, "not a decimal integer"},
        {"mode single\ntick A0=0.5\n", 2, "two values"},
        {"mode single\ntick A1=0,1.5\n", 2, "out of range"},
        {"mode single\ntick A0=inf,0\n", 2, "not a decimal number"},
        {"mode single\ntick B0=-1\n", 2, "out of range"},
        {"mode single\ntick H=37 H=38\n", 2, "twice"},
        {"mode single\ntick Q=1\n", 2, "unknown input"},
        {"mode single\ntick 37\n", 2, "NAME=VALUE"},
        {"mode single\ndraw now\n", 2, "draw"},
        {"mode single\n\n# fine so far\njump\n", 4, "unknown command"},
        {"mode battle\ncpu 3\n", 2, "out of range"},
        {"mode battle\ncpu 7\n", 2, "out of range"},
        {"mode single\ncpu 5\n", 2, "needs 'mode battle'"},
        {"mode battle\ncpu 5\ncpu 6\n", 3, "twice"},
        {"mode battle\nschemes 1 0\ncpu 6\n", 4, "different schemes"},
    };
    for (const BadCase& bc : cases) {
        SCOPED_TRACE(bc.script);
        const ToolRun run = runScriptText(bc.script);
        EXPECT_EQ(run.status, 2);
        // This holds even where a good tick comes before the bad line, so a refused script must
        // not leave part of a trace behind.
        EXPECT_EQ(run.out, "") << "nothing on standard output";
        EXPECT_NE(run.err.find("line " + std::to_string(bc.line) + ":"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(bc.what), std::string::npos) << run.err;
    }
}

TEST(TraceTool, MissingFileAndExtraArgumentsAreRefused) {
    ToolRun run = runTool("'" + scriptDir + "no_such_script.txt'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no_such_script.txt"), std::string::npos) << run.err;
    run = runTool("a b");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

TEST(TraceTool, ReadsStandardInputLikeAFile) {
    const ToolRun fromFile = runScriptFile("throw_empty_lane.txt");
    const ToolRun fromInput =
        runScriptText(quindle::test::readText(scriptDir + "throw_empty_lane.txt"));
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, fromFile.out);
    // Two empty outputs would also be equal, so the comparison above proves something only
    // together with this.
    EXPECT_NE(fromFile.out, "");
}

// ---- hand-checked scripts ----

TEST(TraceTool, ThrowIntoAnEmptyLane) {
    const std::vector<Record> t = traceOf("throw_empty_lane.txt", false);
    ASSERT_EQ(t.size(), 22u);  // S, 19 ticks, D, E

    // Set-up: the drift direction, then both first bags, player 1 first, at level 1.
    const Record& s = t[0];
    // One draw for the drift, then two for each bag. The loop starts at 1 and 3, the first draw of
    // each pair, because that draw's result decides the upper bound of the second: 6 after a 0,
    // otherwise 1.
    ASSERT_EQ(s.r.size(), 5u);
    EXPECT_EQ(s.r[0].lo, 0);
    EXPECT_EQ(s.r[0].hi, 7);
    for (int bag : {1, 3}) {
        EXPECT_EQ(s.r[bag].hi, 25);
        EXPECT_EQ(s.r[bag + 1].hi, s.r[bag].result == 0 ? 6 : 1);
    }
    // A 6 drawn for the first bag of a round is turned into kind 0. Later bags keep it, which is
    // why the second kind below is taken as drawn.
    const int firstKind = s.r[2].result == 6 ? 0 : s.r[2].result;
    // In the order of Field: aim at 16, the first bag's kind, level 1 and energy 35, with
    // everything else zero.
    EXPECT_EQ(s.p[0], (std::array<int, 12>{0, 16, 0, firstKind, 0, 0, 1, 0, 35, 0, 0, 0}));
    for (int cell = 1; cell <= 80; ++cell) {
        ASSERT_EQ(s.g[0][cell], Empty);
    }
    EXPECT_EQ(s.anim, 8);
    EXPECT_TRUE(s.c.empty());

    // Tick 2 throws; the bag is in rows 3, 2, 1, 0 on ticks 2..5 and lands on tick 6.
    const int lane[] = {76, 56, 36, 16};
    for (int k = 0; k < 4; ++k) {
        const Record& r = atTick(t, 2 + k);
        EXPECT_EQ(r.p[0][Phase], 1);
        EXPECT_EQ(r.p[0][FlightCell], lane[k]);
        // The whole grid is compared, not just the bag's cell, so a bag that left a copy behind in
        // the row it came from would be caught.
        for (int cell = 1; cell <= 80; ++cell) {
            EXPECT_EQ(r.g[0][cell], cell == lane[k] ? firstKind : Empty) << "tick " << r.tick;
        }
        EXPECT_EQ(r.c, (k == 0 ? std::vector<Cue>{{1, CueThrow}} : std::vector<Cue>{}));
    }
    const Record& landed = atTick(t, 6);
    EXPECT_EQ(landed.c, (std::vector<Cue>{{1, CueLand}}));
    ASSERT_GE(landed.r.size(), 3u);  // nextBag's two draws come before the background's
    EXPECT_EQ(landed.r[0].hi, 25);
    EXPECT_EQ(landed.r[1].hi, landed.r[0].result == 0 ? 6 : 1);
    EXPECT_EQ(landed.r[2].hi, 200);
    const int secondKind = landed.r[1].result;
    EXPECT_EQ(landed.p[0][BagKind], secondKind);
    EXPECT_EQ(landed.p[0][Energy], 35);
    EXPECT_EQ(landed.p[0][EnergyTick], 0);
    EXPECT_EQ(landed.p[0][Phase], 11);
    EXPECT_EQ(atTick(t, 7).p[0][Phase], 12);
    EXPECT_EQ(atTick(t, 8).p[0][Phase], 13);
    EXPECT_EQ(atTick(t, 9).p[0][Phase], 0);

    // Tick 10 throws along the same lane; the bag stops in row 1, in front of the first.
    EXPECT_EQ(atTick(t, 10).p[0][FlightCell], 76);
    EXPECT_EQ(atTick(t, 10).g[0][76], secondKind);
    EXPECT_EQ(atTick(t, 12).p[0][FlightCell], 36);
    // The bag enters at 76 on tick 10, passes 56 and is in 36 on tick 12. Cell 16 is taken, so one
    // tick later it lands where it is, a tick sooner than the first throw did.
    const Record& second = atTick(t, 13);
    EXPECT_EQ(second.c, (std::vector<Cue>{{1, CueLand}}));
    EXPECT_EQ(second.p[0][Phase], 11);
    EXPECT_EQ(second.g[0][36], secondKind);
    EXPECT_EQ(second.g[0][16], firstKind);

    // Every tick but the landings draws once for the background only; the energy of a kind-k
    // bag drops on every (7 - k)th tick after it was drawn.
    for (int n = 1; n <= 19; ++n) {
        const Record& r = atTick(t, n);
        if (n != 6 && n != 13) {
            EXPECT_EQ(r.r.at(0).hi, 200) << n;
        }
        EXPECT_EQ(r.out, 0);
    }
    const int drawnAt = 6, kind = secondKind;
    // Energy drops once every divisor + 1 ticks. For kind 2 that is every fifth tick: 35 up to
    // tick 10, then 34 on tick 11. From kind 5 up the divisor stays at 1, so kind 6 also drops
    // every second tick. The loop ends at 12 because the landing on tick 13 draws a new bag.
    const int divisor = kind >= 5 ? 1 : 6 - kind;
    for (int n = drawnAt + 1; n <= 12; ++n) {
        const int ticksSince = n - drawnAt;
        EXPECT_EQ(atTick(t, n).p[0][Energy], 35 - ticksSince / (divisor + 1)) << n;
    }

    // Back at Ready on tick 16; a key held for tick 17 moves the aim once.
    EXPECT_EQ(atTick(t, 16).p[0][Phase], 0);
    EXPECT_EQ(atTick(t, 17).p[0][Position], 11);
    EXPECT_EQ(atTick(t, 17).p[0][Action], 1);
    EXPECT_EQ(atTick(t, 19).p[0][Position], 11);

    // The drawing changes only the blink counter here.
    const Record& d = t[20];
    EXPECT_EQ(d.kind, "D");
    EXPECT_EQ(d.anim, 0);
    EXPECT_EQ(d.p, atTick(t, 19).p);
    EXPECT_EQ(d.g, atTick(t, 19).g);
    EXPECT_TRUE(d.r.empty());
    EXPECT_EQ(t.back().counters, std::vector<int>(26, 0));
}

TEST(TraceTool, StackLineCleared) {
    const std::vector<Record> t = traceOf("stack_line_cleared.txt", false);
    // The aim climbs one layer a tick in the column that starts at 16, up to 20, its top layer.
    EXPECT_EQ(atTick(t, 7).p[0][Position], 20);
    EXPECT_EQ(atTick(t, 6).p[0][Position], 19);

    // The first throw: in the entry cell at layer 4, its landing shadow on the floor beneath;
    // the drawing that follows shows the shadow and clears it.
    const Record& thrown = atTick(t, 8);
    // Row 3 at position 20 is cell 80. The shadow is in the same row and column but on the floor,
    // cell 76, and carries the value 11.
    EXPECT_EQ(thrown.p[0][FlightCell], 80);
    EXPECT_EQ(thrown.g[0][76], 11);
    // The drawing follows tick 8 directly, so it is at index 9, after S and eight ticks.
    const Record& drawn = t[9];
    ASSERT_EQ(drawn.kind, "D");
    EXPECT_EQ(drawn.g[0][76], Empty);
    EXPECT_EQ(drawn.g[0][80], thrown.g[0][80]);

    // Five throws, every eight ticks, each landing four ticks later on top of the stack.
    int kind = -1;
    // The throws come on ticks 8, 16, 24, 32 and 40. Seven ticks after each one the stack has
    // grown by one layer and the player is ready again, except on tick 47, where five equal bags
    // put the phase at 4.
    for (int k = 0; k < 5; ++k) {
        const int at = 8 + 8 * k;
        EXPECT_EQ(atTick(t, at).c, (std::vector<Cue>{{1, CueThrow}})) << at;
        EXPECT_EQ(atTick(t, at + 4).c, (std::vector<Cue>{{1, CueLand}})) << at + 4;
        const Record& rest = atTick(t, at + 7);
        if (k == 0) kind = rest.g[0][16];
        for (int layer = 0; layer <= k; ++layer) {
            EXPECT_EQ(rest.g[0][16 + layer], kind) << at + 7;
        }
        for (int layer = k + 1; layer < 5; ++layer) {
            EXPECT_EQ(rest.g[0][16 + layer], Empty);
        }
        EXPECT_EQ(atTick(t, at + 7).p[0][Phase], k < 4 ? 0 : 4) << at + 7;
    }
    // If nothing had landed, the kind read from cell 16 would be -1 and an empty stack would have
    // matched it in the loop above.
    ASSERT_GE(kind, 0);
    // The check on tick 47 marks the stack; it flashes on ticks 48..53 and goes on tick 54.
    for (int n = 48; n <= 53; ++n) {
        const Record& r = atTick(t, n);
        for (int cell = 16; cell <= 20; ++cell) {
            EXPECT_EQ(r.g[0][cell], 8) << n;
        }
        // The count runs from 1 on tick 48 to 5 on tick 52. On tick 53 it is back at 0 and the
        // phase moves on to 5, while the cells still show 8 for that one tick.
        EXPECT_EQ(r.p[0][FlashTicks], n < 53 ? n - 47 : 0);
        EXPECT_EQ(r.p[0][Phase], n < 53 ? 4 : 5);
        EXPECT_EQ(r.c, (n == 48 ? std::vector<Cue>{{1, CueCombo}} : std::vector<Cue>{}));
    }
    const Record& removed = atTick(t, 54);
    // Four points for each of the five cells.
    EXPECT_EQ(removed.p[0][Score], 20);
    EXPECT_EQ(removed.p[0][ClearedCount], 5);
    EXPECT_EQ(removed.p[0][Phase], 10);
    for (int cell = 1; cell <= 80; ++cell) {
        // Throws with no drawing after them leave their shadows in the grid, so 11 is as good as
        // empty here.
        EXPECT_TRUE(removed.g[0][cell] == Empty || removed.g[0][cell] == 11) << cell;
    }
    EXPECT_EQ(atTick(t, 57).p[0][Phase], 13);
    EXPECT_EQ(atTick(t, 58).p[0][Phase], 0) << "the shadows left behind start no gap closing";
    for (const Record& r : t) {
        // The E record has no player numbers, and its zeros would fail the check.
        if (r.kind != "E") {
            EXPECT_EQ(r.p[0][Energy], 35) << "endless energy";
        }
    }

    // The line counted: the stack counters were loaded above their cap and are held at it;
    // the other counters are as loaded.
    std::vector<int> expected(26, 3);
    for (int k = 0; k < 6; ++k) expected[k] = 10;
    EXPECT_EQ(t.back().counters, expected);
}

TEST(TraceTool, SpecialBagClearsTheBagItLandsOn) {
    const std::vector<Record> t = traceOf("special_bag.txt", false);
    // The bag thrown on tick 1 is in row 3 of the column at 16, so its kind can be read from cell
    // 76.
    const int firstKind = atTick(t, 1).g[0][76];
    const Record& firstLanding = atTick(t, 5);
    ASSERT_GE(firstLanding.r.size(), 2u);
    EXPECT_EQ(firstLanding.r[0].result, 0) << "the widened draw";
    EXPECT_EQ(firstLanding.r[1].hi, 6);
    EXPECT_EQ(firstLanding.p[0][BagKind], 6);

    // One layer above the floor, so the second bag flies over the first and comes to rest on it:
    // it enters at 60 + 17 and ends in cell 17.
    EXPECT_EQ(atTick(t, 9).p[0][Position], 17);
    EXPECT_EQ(atTick(t, 10).p[0][FlightCell], 77);
    EXPECT_EQ(atTick(t, 10).g[0][77], 6);
    EXPECT_EQ(atTick(t, 14).c, (std::vector<Cue>{{1, CueLand}}));
    const Record& resting = atTick(t, 16);
    EXPECT_EQ(resting.g[0][16], firstKind);
    EXPECT_EQ(resting.g[0][17], 6);

    const Record& checked = atTick(t, 17);
    EXPECT_EQ(checked.p[0][Phase], 4);
    // The score is already down to -4 when the check finds the match. The two removed cells bring
    // 4 points each, which makes the 4 expected on tick 24.
    EXPECT_EQ(checked.p[0][Score], -4);
    EXPECT_EQ(atTick(t, 18).g[0][16], 8);
    EXPECT_EQ(atTick(t, 18).g[0][17], 8);
    EXPECT_EQ(atTick(t, 18).c, (std::vector<Cue>{{1, CueCombo}}));
    const Record& removed = atTick(t, 24);
    EXPECT_EQ(removed.p[0][Score], 4);
    EXPECT_EQ(removed.p[0][ClearedCount], 2);
    EXPECT_EQ(removed.g[0][16], Empty);
    EXPECT_EQ(removed.g[0][17], Empty);
    // Loaded at 60, counted once and held at the cap of 50.
    EXPECT_EQ(t.back().counters[24], 50);
}

TEST(TraceTool, BattleWonByAPlane) {
    const std::vector<Record> t = traceOf("battle_won_by_plane.txt", true);
    int arrival = 0;
    // Leaves out S, which has no record before it, and E, which has no grid. Drawings are
    // included: they must not move the plane either.
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        const Record& was = t[i - 1];
        const Record& r = t[i];
        // The plane moves 3 for every cell removed in this step, and only then.
        int removed = 0;
        // A removed cell is one that was flashing in the record before and is empty now. Five of
        // them move the plane by 15.
        for (int cell = 1; cell <= 80; ++cell)
            removed += was.g[0][cell] == 8 && r.g[0][cell] == Empty;
        EXPECT_EQ(r.p[0][PlaneProgress] - was.p[0][PlaneProgress], 3 * removed)
            << "tick " << r.tick;
        // Set before the outcome is checked, so the very tick on which the plane passes 304 must
        // already report outcome 2. Standing at exactly 304 is not enough.
        if (arrival == 0 && r.p[0][PlaneProgress] > 304) arrival = r.tick;
        EXPECT_EQ(r.out, arrival == 0 ? 0 : 2) << "tick " << r.tick;
        EXPECT_EQ(r.p[1][PlaneProgress], 0);
        EXPECT_EQ(r.p[1][Phase], 0) << "player 2 never throws";
    }
    EXPECT_GT(arrival, 0);
    const Record& last = t[t.size() - 2];
    EXPECT_EQ(last.kind, "D");
    EXPECT_EQ(last.out, 2);
    EXPECT_EQ(last.p[0][Level], 99) << "the panel holds a battle level at 99";
    // Battle counts no lines.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(t.back().counters[i], 0);
    }
}

TEST(TraceTool, JoypadInputsLastOneTick) {
    const std::vector<Record> t = traceOf("joypad_inputs.txt", true);
    // Both aims move once, on tick 2, and then stay: an input that lasted longer than its tick
    // could move them again. Player 1 goes one column over, from 16 to 11, and player 2 one layer
    // up, from 16 to 17.
    const int p1[] = {16, 11, 11, 11, 11, 11, 11};  // ticks 1..7
    const int p2[] = {16, 17, 17, 17, 17, 17, 17};
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(atTick(t, n).p[0][Position], p1[n - 1]) << n;
        EXPECT_EQ(atTick(t, n).p[1][Position], p2[n - 1]) << n;
    }
    const Record& thrown = atTick(t, 7);
    EXPECT_EQ(thrown.c, (std::vector<Cue>{{1, CueThrow}, {2, CueThrow}}));
    // Each bag enters row 3 at its player's own aim: 60 + 11 and 60 + 17.
    EXPECT_EQ(thrown.p[0][FlightCell], 71);
    EXPECT_EQ(thrown.p[1][FlightCell], 77);
    EXPECT_EQ(atTick(t, 8).p[0][Action], 0) << "two presses in one tick are one throw";
}

}  // namespace

TEST(TraceTool, ComputerPlaysPlayerTwoAndItsKeysAreIgnored) {
    const std::vector<Record> t = traceOf("cpu_player_two.txt", true);
    int throws = 0, firstThrow = 0;
    for (const Record& r : t) {
        for (const Cue& c : r.c) {
            // Only player 2's cues count, so throws by player 1 cannot make up the number.
            if (c == Cue{2, CueThrow}) {
                ++throws;
                if (firstThrow == 0) firstThrow = r.tick;
            }
        }
    }
    // Several throws in twelve seconds, none before NORM's reaction time has passed.
    EXPECT_GE(throws, 5);
    EXPECT_GE(firstThrow, 8);
    // Its own stream is seeded from the round's, once, on its first tick.
    ASSERT_FALSE(atTick(t, 1).r.empty());
    EXPECT_EQ(atTick(t, 1).r.front().lo, 0);
    // This upper bound marks the seeding draw. The loop below looks for it on ticks 2 to 240 and
    // so shows that the stream is not seeded again; a trace shorter than that fails too.
    EXPECT_EQ(atTick(t, 1).r.front().hi, 2147483647);
    for (int n = 2; n <= 240; ++n) {
        for (const RandomCall& call : atTick(t, n).r) EXPECT_NE(call.hi, 2147483647) << n;
    }
    // The same script gives the same trace.
    EXPECT_EQ(runScriptFile("cpu_player_two.txt").out, runScriptFile("cpu_player_two.txt").out);
}

TEST(TraceTool, CpuBattlesPrintARoundALineAndTheWins) {
    const ToolRun run = runTool("--cpu-battle 6 4 --rounds 3 --seed 9");
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int winsOne = -1, winsTwo = -1, neither = -1, total = -1;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(std::getline(lines, line));
        int round = 0, outcome = 0, ticks = 0;
        // The line is parsed by its fixed words as well as its numbers, so a change of wording in
        // the tool's output fails here.
        ASSERT_EQ(
            std::sscanf(line.c_str(), "round %d outcome %d ticks %d", &round, &outcome, &ticks), 3)
            << line;
        EXPECT_EQ(round, k);
        EXPECT_GE(outcome, 2) << "a battle ends by a plane, a full hold or a tired handler";
        EXPECT_LE(outcome, 10);
        EXPECT_GT(ticks, 0);
    }
    ASSERT_TRUE(std::getline(lines, line));
    // The 6 and the 4 are literal text in the format, so the totals must also name the two players
    // in the order given on the command line.
    ASSERT_EQ(std::sscanf(line.c_str(), "wins 6: %d, 4: %d, neither: %d of %d", &winsOne, &winsTwo,
                          &neither, &total),
              4)
        << line;
    EXPECT_EQ(winsOne + winsTwo + neither, 3);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(runTool("--cpu-battle 6 4 --rounds 3 --seed 9").out, run.out) << "seeded";
    // Without this, a tool that ignored its seed would pass the repeat check above.
    EXPECT_NE(runTool("--cpu-battle 6 4 --rounds 3 --seed 10").out, run.out);

    // Each line has one thing wrong: a player number that is not accepted, no rounds, no seed, an
    // unknown option and a negative seed.
    for (const char* bad :
         {"--cpu-battle 6 3 --rounds 3 --seed 9", "--cpu-battle 6 4 --rounds 0 --seed 9",
          "--cpu-battle 6 4 --rounds 3", "--cpu-battle 6 4 --laps 3 --seed 9",
          "--cpu-battle 6 4 --rounds 3 --seed -1"}) {
        SCOPED_TRACE(bad);
        const ToolRun refused = runTool(bad);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err, "");
    }
}
