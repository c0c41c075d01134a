// Showing a replay in the game's window at the round's speed.
#include "online/replay_viewer.h"

#include "frontend/play_screen.h"
#include "frontend/round_end.h"
#include "frontend/text.h"
#include "game/screen.h"
#include "player/cues.h"

namespace quindle::online {

namespace {

constexpr int holdTicks = 2 * roundTickRate;  // the last picture stays two seconds

// The corner's two lines stand on a band three quarters black, as texts over a round do.
constexpr int cornerX = 4, cornerY = 4, cornerLineStep = 12;
constexpr int cornerBandWidth = 8 * 12 + 2 * cornerX;  // "ESC TO LEAVE" and a margin each side
constexpr int cornerBandHeight = cornerY + cornerLineStep + 10 + 3;
constexpr float bandOpacity = 0.75f;
constexpr int white = 255;

bool keyToGoOn(Platform& p) {
    return p.keyHit(vk::Escape) == 1 || p.keyHit(vk::Space) == 1 || p.keyHit(vk::Enter) == 1 ||
           p.keyHit(vk::RightCtrl) == 1 || p.joyHit(0, 0) == 1 || p.joyHit(0, 1) == 1;
}

// The round as it stands after the ticks run so far; once they have all run, under its result
// banners. The corner says what this is and how to leave it.
void drawReplayFrame(const Game& game, const RoundState& round, bool over) {
    Platform& p = game.platform;
    if (over) {
        const Banners banners = resultBanners(round.outcome, true);
        drawResultScreen(game, round, banners.p1, banners.p2, "", 0);
    } else {
        drawPlayScreen(game, round);
    }
    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(bandOpacity);
    p.setDrawColour(0, 0, 0);
    p.drawRect(0, 0, cornerBandWidth, cornerBandHeight);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(white, white, white);
    drawText(game, "REPLAY", cornerX, cornerY);
    drawText(game, "ESC TO LEAVE", cornerX, cornerY + cornerLineStep);
    resetDrawingState(p);
}

}  // namespace

void showReplay(Game& game, const Replay& replay, ReplayEnding ending) {
    Platform& p = game.platform;
    NetSnapshot s = startNetRound(replay.seed, replay.parity);
    TickEffects effects;
    size_t next = 0;
    int held = 0;
    // A game that reserved its cue channels at start-up keeps them.
    for (auto& channel : game.cueChannels) {
        if (channel == 0) channel = p.allocChannel();
    }
    p.flushInput();
    const TickerRef ticker = p.createTicker(roundTickRate);
    for (;;) {
        const int due = p.waitTicker(ticker);
        const bool wasOver = next >= replay.ticks();
        for (int i = 0; i < due; ++i) {
            if (next < replay.ticks()) {
                tickNetRound(s, replay.tick(next++), effects);
                for (const CueEvent& cue : effects.cues) playCue(game, cue, true);
            } else {
                ++held;
            }
        }
        const bool over = next >= replay.ticks();
        if (ending == ReplayEnding::WaitForKey && wasOver) {
            if (keyToGoOn(p)) break;
        } else if (p.keyHit(vk::Escape) != 0) {
            break;
        }
        // Keys pressed while the round ran do not pass over its end.
        if (ending == ReplayEnding::WaitForKey && over && !wasOver) p.flushInput();
        drawReplayFrame(game, s.round, over);
        p.presentFrame(Present::Now);
        if (ending == ReplayEnding::HoldThenEnd && over && held >= holdTicks) break;
    }
    p.stopTicker(ticker);
}

}  // namespace quindle::online
