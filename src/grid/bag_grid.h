// The hold: cell numbering, cell values and the groups of cells.
#pragma once
#include "shell/game.h"
namespace quindle {
enum CellValue : int32_t {
    EmptyCell = -1,
    SpecialBag = 6,
    FlashCell = 8,
    ShadowMarkerP2 = 10,
    ShadowMarkerP1 = 11,
};
constexpr int rows = 4, columns = 4, layers = 5;

// Cell number 1..80 of (row 0..3, column 0..3, layer 0..4).
constexpr int cellOf(int row, int column, int layer) { return 20 * row + 5 * column + layer + 1; }
constexpr int rowOf(int cell) { return (cell - 1) / 20; }
constexpr int columnOf(int cell) { return ((cell - 1) % 20) / 5; }
constexpr int layerOf(int cell) { return (cell - 1) % 5; }

constexpr int32_t shadowMarker(int player) { return player == 1 ? ShadowMarkerP1 : ShadowMarkerP2; }
// A landing shadow is only a picture: it never counts as a bag.
constexpr bool isShadow(int32_t value) { return value == ShadowMarkerP1 || value == ShadowMarkerP2; }
constexpr bool isOccupied(int32_t value) { return value >= 0 && !isShadow(value); }
// Number of occupied cells (shadows not counted).
int occupiedCells(const BagGrid& grid);
void emptyGrid(BagGrid& grid);
}  // namespace quindle
