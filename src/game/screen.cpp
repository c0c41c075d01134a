// The drawing state every picture starts from, the backdrop's drift and the round's fade.
#include "game/screen.h"

#include "game/round_random.h"

namespace quindle {

namespace {

constexpr float fadeInStep = 0.03f;
constexpr float fadeOutStep = 0.02f;

constexpr int driftTurnChance = 200;  // a turn is considered once in 201 ticks
// Read with driftY as pairs: direction 0 is (-1, 0), 1 is (-1, -1), 2 is (0, -1), so neighbouring
// numbers lie an eighth of a turn apart.
constexpr int driftX[driftDirections] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int driftY[driftDirections] = {0, -1, -1, -1, 0, 1, 1, 1};

}  // namespace

void resetDrawingState(Platform& p) {
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(255, 255, 255);
}

void stepFade(Game& game) {
    RoundState& r = game.round;
    if (r.fadeState == FadeIn) {
        r.fadeLevel -= fadeInStep;
        // The state stays FadeIn at zero, so later ticks just clamp again.
        if (r.fadeLevel < 0.0f) r.fadeLevel = 0.0f;
    } else if (r.fadeState == FadeOut) {
        r.fadeLevel += fadeOutStep;
        // Landing exactly on 1.0 does not finish the fade; FadeDone waits for the step that passes
        // it.
        if (r.fadeLevel > 1.0f) {
            r.fadeLevel = 1.0f;
            r.fadeState = FadeDone;
        }
    }
}

void stepBackgroundDrift(Game& game) {
    // The second draw happens only after a 1 here, so a step uses one or two draws from the
    // stream.
    if (backdropRandom(game, 0, driftTurnChance) == 1) {
        game.driftDirection += backdropRandom(game, -1, 1);
    }
    // A turn moves by one at most, so a single wrap is enough: -1 becomes 7, and 8 becomes 0.
    if (game.driftDirection < 0) game.driftDirection = driftDirections - 1;
    if (game.driftDirection > driftDirections - 1) game.driftDirection = 0;
    game.backgroundOffsetX += driftX[game.driftDirection];
    game.backgroundOffsetY += driftY[game.driftDirection];
}

}  // namespace quindle
