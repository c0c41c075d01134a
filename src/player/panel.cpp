// The player's panel on the play screen: score, level, energy bar and the held bag's weight.
#include "player/panel.h"

#include <algorithm>


namespace quindle {

namespace {

// Positions of player 1's battle panel; player 1's single-player panel sits 2 * layoutShift
// lower, player 2's panel always sits player2Drop lower.
constexpr int player2Drop = 216;
constexpr int leftLabelX = 24, rightLabelX = 572;
constexpr int upperLabelY = 69, lowerLabelY = 235;
constexpr int digitY = 79;
constexpr int scoreDigitX = 16, digitStepX = 10;  // digit i (1..4) at 16 + 10 i
constexpr int levelTensX = 584, levelUnitsX = 594;
constexpr int barX = 11, barY = 248;  // column i (1..2 energy) at 11 + i
constexpr int weightX = 554, weightY = 248;

// Frames of the labels strip; player 2's labels follow player 1's.
constexpr int scoreLabel = 0, levelLabel = 1, energyLabel = 2, weightLabel = 3;
constexpr int player2LabelOffset = 4;

constexpr int maxLevel = 99;
constexpr int maxScore = 9999;
// Kinds the weight icon is drawn for.
constexpr int firstWeightFrame = 0, lastWeightFrame = 7;

}  // namespace

void clampPanelNumbers(PlayerState& ps) {
    ps.level = std::clamp(ps.level, 0, maxLevel);
    ps.score = std::clamp(ps.score, 0, maxScore);
    ps.energy = std::clamp(ps.energy, 0, fullEnergy);
}

void drawPlayerPanel(const Game& game, const RoundState& round, int player) {
    Platform& p = game.platform;
    const PlayerState& ps = round.player(player);
    const ImageRef font = game.assets.menufont;
    const int dy = player == 1 ? 2 * round.layoutShift : player2Drop;
    const int labels = player == 1 ? 0 : player2LabelOffset;
    const bool showLevel = player == 1 && !round.battle();

    p.setBlendMode(BlendMode::Alpha);
    p.drawImage(game.assets.hudtext, leftLabelX, upperLabelY + dy, labels + scoreLabel);
    if (showLevel) p.drawImage(game.assets.hudtext, rightLabelX, upperLabelY + dy, levelLabel);
    p.drawImage(game.assets.hudtext, leftLabelX, lowerLabelY + dy, labels + energyLabel);
    p.drawImage(game.assets.hudtext, rightLabelX, lowerLabelY + dy, labels + weightLabel);

    if (showLevel) {
        p.drawImage(font, levelTensX, digitY + dy, ps.level / 10);
        p.drawImage(font, levelUnitsX, digitY + dy, ps.level % 10);
    }

    int divisor = 1000;
    for (int i = 1; i <= 4; ++i, divisor /= 10) {
        p.drawImage(font, scoreDigitX + digitStepX * i, digitY + dy, ps.score / divisor % 10);
    }

    p.setBlendMode(BlendMode::Masked);
    for (int i = 1; i <= 2 * ps.energy; ++i) {
        p.drawImage(game.assets.energy, barX + i, barY + dy, player - 1);
    }

    p.setDrawColour(255, 255, 255);
    if (ps.bagKind >= firstWeightFrame && ps.bagKind <= lastWeightFrame) {
        p.setBlendMode(BlendMode::Alpha);
        p.drawImage(game.assets.weights, weightX, weightY + dy, ps.bagKind);
        p.setBlendMode(BlendMode::Masked);
    }
}

}  // namespace quindle
