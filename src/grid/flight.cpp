// A thrown bag's flight along its lane, and its landing shadow.
#include "grid/flight.h"

#include "game/bag_grid.h"

namespace quindle {

namespace {

// Marks where the bag at `cell` would come to rest in its stack, when that is below it.
void placeShadow(BagGrid& grid, int cell, int player) {
    if (layerOf(cell) == 0) return;
    const int floorCell = cell - layerOf(cell);
    for (int c = floorCell; c < cell; ++c) {
        if (!isOccupied(grid[c])) {
            grid[c] = shadowMarker(player);
            return;
        }
    }
    // The bag already rests on the stack: no shadow.
}

}  // namespace

bool stepFlight(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    if (ps.phase != InFlight) return false;
    BagGrid& grid = round.grid(player);

    // In row 0 the bag stays where it is, so the cell tested is its own and the flight ends.
    if (ps.flightCell > rowCells) ps.flightCell -= rowCells;

    if (isOccupied(grid[ps.flightCell])) {
        // The bag stays in the last free cell before the obstacle, entered on an earlier tick.
        ps.phase = Settle;  // the first settling step follows in this same tick
        return true;
    }

    grid[ps.flightCell] = ps.bagKind;  // replaces a landing shadow left there
    if (ps.flightCell <= gridCells - rowCells) grid[ps.flightCell + rowCells] = EmptyCell;
    placeShadow(grid, ps.flightCell, player);
    return false;
}

}  // namespace quindle
