// Bags falling within their stacks, and closing up along their lanes towards the far end.
#include "grid/settle.h"

#include "game/bag_grid.h"

namespace quindle {

void stepSettle(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    if (ps.phase < Settle || ps.phase > SettleLast) return;
    BagGrid& grid = round.grid(player);

    // Bottom sweep first, so a bag falls at most one layer per tick and a pile above a gap
    // falls together.
    for (int layer = 1; layer < layers; ++layer) {
        for (int stack = 0; stack < stackCount; ++stack) {
            const int n = stack * layers + layer + 1;
            if (isOccupied(grid[n]) && !isOccupied(grid[n - 1])) {
                grid[n - 1] = grid[n];  // a shadow beneath is replaced, never rested upon
                grid[n] = EmptyCell;
            }
        }
    }

    ps.phase += 1;
    if (ps.phase > SettleLast) ps.phase = CheckMatches;
}

void stepCloseGaps(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    if (ps.phase < CloseGaps || ps.phase > CloseGapsLast) return;
    BagGrid& grid = round.grid(player);

    for (int n = 1; n <= frontRowsLast; ++n) {
        if (gapBefore(grid, n)) {
            grid[n] = grid[n + rowCells];
            grid[n + rowCells] = EmptyCell;
        }
    }

    ps.phase += 1;
    if (ps.phase > CloseGapsLast) ps.phase = CheckMatches;
}

}  // namespace quindle
