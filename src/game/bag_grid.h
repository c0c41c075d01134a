// The hold: cell numbering, cell values and the groups of cells.
#pragma once
#include "game/game.h"
namespace quindle {
enum CellValue : int32_t {
    EmptyCell = -1,
    SpecialBag = 6,
    FlashCell = 8,
    ShadowMarkerP2 = 10,
    ShadowMarkerP1 = 11,
};
constexpr int rows = 4, columns = 4, layers = 5;
constexpr int rowCells = 20;  // cells of one row; also the step between rows of a lane
constexpr int stackCount = rows * columns;
constexpr int laneCount = columns * layers;

// Cell number 1..80 of (row 0..3, column 0..3, layer 0..4).
constexpr int cellOf(int row, int column, int layer) { return 20 * row + 5 * column + layer + 1; }
constexpr int rowOf(int cell) { return (cell - 1) / 20; }
constexpr int columnOf(int cell) { return ((cell - 1) % 20) / 5; }
constexpr int layerOf(int cell) { return (cell - 1) % 5; }

constexpr int32_t shadowMarker(int player) { return player == 1 ? ShadowMarkerP1 : ShadowMarkerP2; }
// A landing shadow is only a picture: it never counts as a bag. Flight, settling, gap closing,
// the match check, the throw and the round's end checks all see it as an empty cell, and a bag
// that moves into its cell replaces it; the next drawing of the hold clears whatever is left.
constexpr bool isShadow(int32_t value) {
    return value == ShadowMarkerP1 || value == ShadowMarkerP2;
}
constexpr bool isOccupied(int32_t value) { return value >= 0 && !isShadow(value); }
// Cells 1..60 (rows 0..2) have a row behind them, towards the handler.
constexpr int frontRowsLast = 60;
// A gap to close: cell n (1..frontRowsLast) is free and the cell behind it holds a bag.
constexpr bool gapBefore(const BagGrid& grid, int n) {
    return !isOccupied(grid[n]) && isOccupied(grid[n + rowCells]);
}
// Number of occupied cells (shadows not counted).
int occupiedCells(const BagGrid& grid);
void emptyGrid(BagGrid& grid);
}  // namespace quindle
