// The drawing state every picture starts from, the backdrop's drift and the round's fade.
#include "game/screen.h"


namespace quindle {

namespace {

constexpr float fadeInStep = 0.03f;
constexpr float fadeOutStep = 0.02f;

constexpr int driftTurnChance = 200;  // a turn is considered once in 201 ticks
// Entries run round the compass, starting from left, so neighbouring numbers are an eighth of a
// turn apart and a change of 1 in direction bends the drift gently.
constexpr int driftX[driftDirections] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int driftY[driftDirections] = {0, -1, -1, -1, 0, 1, 1, 1};

}  // namespace

void resetDrawingState(Platform& p) {
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);
    p.setDrawColour(255, 255, 255);
}

// A finished fade-in stays in FadeIn with the level held at 0; only a fade-out moves on, to
// FadeDone, once its level passes 1.
void stepFade(RoundState& r) {
    if (r.fadeState == FadeIn) {
        r.fadeLevel -= fadeInStep;
        if (r.fadeLevel < 0.0f) r.fadeLevel = 0.0f;
    } else if (r.fadeState == FadeOut) {
        r.fadeLevel += fadeOutStep;
        if (r.fadeLevel > 1.0f) {
            r.fadeLevel = 1.0f;
            r.fadeState = FadeDone;
        }
    }
}

void stepBackgroundDrift(Backdrop& b, Rolls& rolls) {
    if (rolls.roll(RollStream::Backdrop, 0, driftTurnChance) == 1) {
        // This second roll is taken only when the first gives 1, and may be 0, leaving the
        // direction unchanged.
        b.direction += rolls.roll(RollStream::Backdrop, -1, 1);
    }
    // Wrap before the table lookup: -1 becomes 7 and 8 becomes 0.
    if (b.direction < 0) b.direction = driftDirections - 1;
    if (b.direction > driftDirections - 1) b.direction = 0;
    b.offsetX += driftX[b.direction];
    b.offsetY += driftY[b.direction];
}

void stepBackgroundDrift(Game& game) {
    PlatformRolls rolls(game.platform);
    stepBackgroundDrift(game.backdrop, rolls);
}

}  // namespace quindle
