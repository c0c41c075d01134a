// Drawing a player's hold in its oblique view, and the bag in the handler's hands.
#include "grid/grid_drawing.h"

#include "game/bag_grid.h"

namespace quindle {

namespace {

// The oblique view: rows run from the handler (row 3, left) to the far end (row 0, right);
// each column sits further right and lower, each layer higher.
constexpr int originX = 366;
constexpr int rowStepX = 70;
constexpr int columnStepX = 24;
constexpr int originY = 140;
constexpr int columnStepY = 24;
constexpr int layerStepY = 18;
// Player 2's hold always sits this many two-pixel units below the top layout.
constexpr int player2Base = 108;
// The handler stands one row in front of the handler-side row 3.
constexpr int heldBagRow = 4;

constexpr float shadowOpacity = 0.6f;
constexpr float flashOpacity = 0.5f;
constexpr float floorShadowOpacityP1 = 0.9f;
constexpr float floorShadowOpacityP2 = 0.6f;

// The step of animCounter's nine-step cycle at which each player's held bag blinks.
constexpr int blinkStepP1 = 0;
constexpr int blinkStepP2 = 4;
constexpr int animSteps = 9;

int baseOf(const RoundState& round, int player) {
    return player == 1 ? round.layoutShift : player2Base;
}

int cellX(int row, int column) { return originX - rowStepX * row + columnStepX * column; }

int cellY(int base, int column, int layer) {
    return 2 * base + originY + columnStepY * column - layerStepY * layer;
}

}  // namespace

void drawGrid(const Game& game, const RoundState& round, int player) {
    Platform& p = game.platform;
    const BagGrid& grid = round.grid(player);
    const int32_t marker = shadowMarker(player);
    const int base = baseOf(round, player);
    for (int n = 1; n <= gridCells; ++n) {
        const int32_t value = grid[n];
        p.setBlendMode(BlendMode::Masked);
        p.setDrawAlpha(1.0f);
        if (value == marker) {
            p.setBlendMode(BlendMode::Alpha);
            p.setDrawAlpha(shadowOpacity);
        }
        if (value == FlashCell) {
            p.setBlendMode(BlendMode::Alpha);
            p.setDrawAlpha(flashOpacity);
        }
        if (value >= 0) {
            p.drawImage(game.assets.bags, cellX(rowOf(n), columnOf(n)),
                        cellY(base, columnOf(n), layerOf(n)), value);
        }
    }
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);
}

void drawHeldBag(const Game& game, const RoundState& round, int player) {
    const PlayerState& ps = round.player(player);
    if (ps.phase != Ready) return;
    Platform& p = game.platform;
    const int column = (ps.position - 1) / 5;
    const int layer = (ps.position - 1) % 5;
    const int base = baseOf(round, player);
    const int x = cellX(heldBagRow, column);

    p.setBlendMode(BlendMode::Alpha);
    p.setDrawAlpha(player == 1 ? floorShadowOpacityP1 : floorShadowOpacityP2);
    p.drawImage(game.assets.bags, x, cellY(base, column, 0), shadowMarker(player));
    p.setBlendMode(BlendMode::Masked);
    p.setDrawAlpha(1.0f);

    const int blinkStep = player == 1 ? blinkStepP1 : blinkStepP2;
    const int frame = round.animCounter == blinkStep ? BlinkFrame : ps.bagKind;
    p.drawImage(game.assets.bags, x, cellY(base, column, layer), frame);
}

void expireShadows(RoundState& round, int player) {
    BagGrid& grid = round.grid(player);
    const int32_t marker = shadowMarker(player);
    for (int n = 1; n <= gridCells; ++n) {
        if (grid[n] == marker) grid[n] = EmptyCell;
    }
}

void stepAnimCounter(RoundState& round) {
    round.animCounter += 1;
    if (round.animCounter > animSteps - 1) round.animCounter = 0;
}

}  // namespace quindle
