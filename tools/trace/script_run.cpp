// Running a script: setUpRound once after the settings, runRoundTick for each tick (each its
// own pass of the round loop) and the round's frame step and picture for each drawing, with the
// state, rolls and cues after every step.
#include "script_run.h"

#include <string>
#include <vector>

#include "frontend/play_screen.h"
#include "game/pass_input.h"
#include "game/screen.h"
#include "online/replay_trace.h"
#include "platform/headless/headless.h"
#include "shell/round.h"

namespace quindle::trace {

namespace {

constexpr int windowed = 0, frameRate = 60;
constexpr int joyThrowButton = 0;

// Plays one script through a game on its own headless platform. run() copies the settings into the
// game, sets the round up, then walks the steps; writeLine() prints what each step left behind and
// then forgets the events, so a roll or cue shows on one line and not again on the next.
class ScriptRun {
public:
    ScriptRun(const Script& script, std::ostream& out)
        : platform(options()), game(platform), script_(script), out_(out) {}

    void run() {
        platform.openGraphics(screenWidth, screenHeight, windowed, frameRate);
        game.gameMode = script_.mode;
        game.save.musicOn = 0;
        game.save.controlSchemeP1 = script_.schemeP1;
        game.save.controlSchemeP2 = script_.schemeP2;
        game.save.recordCounters = script_.counters;
        game.endlessEnergy = script_.endless;
        game.round.tickParity = script_.parity;
        platform.seedRandom(script_.seed);
        // Emptied between seeding and set-up, so the S line's r= list starts with the first roll
        // of setUpRound.
        forgetEvents();

        setUpRound(game);
        writeLine("S");

        // Drawings leave the number alone: tick, draw, tick is written as T 1, D, T 2.
        int tickNumber = 0;
        for (const Step& step : script_.steps) {
            if (step.kind == Step::Draw) {
                showRoundFrame(game);
                writeLine("D");
            } else {
                runTick(step.input);
                writeLine("T " + std::to_string(++tickNumber));
            }
        }

        out_ << "E counters=";
        for (int i = 0; i < recordCounterCount; ++i) {
            out_ << (i > 0 ? "," : "") << game.save.recordCounters[static_cast<size_t>(i)];
        }
        out_ << '\n';
    }

private:
    static HeadlessOptions options() {
        HeadlessOptions o;
        o.logDraws = false;
        o.joypads = joypadPorts;
        return o;
    }

    // Puts the tick's input on the platform before PassInput is built from it, and keeps a copy of
    // the tick's cues for writeLine(). A key listed twice in presses gets two hits.
    void runTick(const TickInput& in) {
        for (int key : in.held) platform.setKeyHeld(key, true);
        for (int key : in.presses) platform.addKeyHits(key, 1);
        for (int port = 0; port < joypadPorts; ++port) {
            platform.setJoyAxes(port, in.axisX[port], in.axisY[port]);
            if (in.buttonPresses[port] > 0)
                platform.addJoyHits(port, joyThrowButton, in.buttonPresses[port]);
        }
        PassInput input(platform);
        runRoundTick(game, input, effects_);
        cues_ = effects_.cues;
        // Held keys and axes last for this tick only; presses not asked for stay pending.
        for (int key : in.held) platform.setKeyHeld(key, false);
        for (int port = 0; port < joypadPorts; ++port) platform.setJoyAxes(port, 0.0f, 0.0f);
    }

    // A roll with lo 1, hi 6 and result 4 comes out as 1:6:4. cues_ is filled by runTick() alone,
    // so c= is empty on S and D lines.
    void writeLine(const std::string& head) {
        out_ << head << " out=" << game.round.outcome << " p1=";
        online::writeTracePlayer(out_, game.player(1));
        out_ << " g1=";
        online::writeTraceGrid(out_, game.grid(1));
        if (game.battle()) {
            out_ << " p2=";
            online::writeTracePlayer(out_, game.player(2));
            out_ << " g2=";
            online::writeTraceGrid(out_, game.grid(2));
        }
        out_ << " anim=" << game.round.animCounter << " r=";
        const char* sep = "";
        for (const RandomCall& call : platform.randomLog()) {
            out_ << sep << call.lo << ':' << call.hi << ':' << call.result;
            sep = ",";
        }
        out_ << " c=";
        sep = "";
        for (const CueEvent& cue : cues_) {
            out_ << sep << cue.player << ':' << cue.cue;
            sep = ",";
        }
        out_ << '\n';
        forgetEvents();
    }

    void forgetEvents() {
        platform.clearLogs();
        cues_.clear();
    }

public:
    // Must stay declared before game: members are built in declaration order, and game is
    // constructed from platform.
    HeadlessPlatform platform;
    Game game;

private:
    const Script& script_;
    std::ostream& out_;
    TickEffects effects_;
    std::vector<CueEvent> cues_;
};

}  // namespace

// The temporary lives until the end of the full expression, so the references it keeps to script
// and out hold for the whole run.
void runScript(const Script& script, std::ostream& out) { ScriptRun(script, out).run(); }

}  // namespace quindle::trace
