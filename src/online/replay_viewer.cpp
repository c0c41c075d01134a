// Showing a replay in the game's window at the round's speed.
#include "online/replay_viewer.h"

#include "frontend/play_screen.h"
#include "player/cues.h"

namespace quindle::online {

namespace {

constexpr int holdTicks = 2 * roundTickRate;  // the last picture stays two seconds

}  // namespace

void showReplay(Game& game, const Replay& replay) {
    Platform& p = game.platform;
    NetSnapshot s = startNetRound(replay.seed, replay.parity);
    TickEffects effects;
    size_t next = 0;
    int held = 0;
    for (auto& channel : game.cueChannels) channel = p.allocChannel();
    // An Esc pressed before the showing began would otherwise end it on the first pass.
    p.flushInput();
    const TickerRef ticker = p.createTicker(roundTickRate);
    for (;;) {
        const int due = p.waitTicker(ticker);
        // When several ticks are due at once, all of them run, with their cues, before the one
        // drawing, so a slow frame doesn't slow the round.
        for (int i = 0; i < due; ++i) {
            if (next < replay.ticks()) {
                tickNetRound(s, replay.tick(next++), effects);
                for (const CueEvent& cue : effects.cues) playCue(game, cue, true);
            } else {
                // Counts only ticks after the last input; a replay without ticks starts here at
                // once and holds the start picture.
                ++held;
            }
        }
        if (p.keyHit(vk::Escape) != 0) break;
        drawPlayScreen(game, s.round);
        p.presentFrame(Present::Now);
        // Tested after presenting, so the final state is on screen before the loop can end; at 20
        // ticks a second the hold is 40 ticks.
        if (next >= replay.ticks() && held >= holdTicks) break;
    }
    p.stopTicker(ticker);
}

}  // namespace quindle::online
