// The hold: counting its bags and emptying it.
#include "game/bag_grid.h"

namespace quindle {

int occupiedCells(const BagGrid& grid) {
    int n = 0;
    for (int c = 1; c <= gridCells; ++c) n += isOccupied(grid[c]) ? 1 : 0;
    return n;
}

void emptyGrid(BagGrid& grid) {
    for (int c = 1; c <= gridCells; ++c) grid[c] = EmptyCell;
}

}  // namespace quindle
