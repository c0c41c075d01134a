// The match check (lines of like bags and special bags) and the flash and removal after it.
#include "grid/match_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "game/bag_grid.h"

namespace quindle {

namespace {

constexpr int32_t keepCell = 0, clearCell = -1;
constexpr int ordinaryKinds = 6;   // kinds 0..5 form lines
constexpr int specialPenalty = 4;  // a special bag found costs what its removal earns
constexpr int cellScore = 4;
constexpr int planeStep = 3;  // battle: the plane moves 3 per removed cell
constexpr int cellsPerLevel = 50;
constexpr int flashTickCount = 6;  // the flash lasts six ticks, the combo on the first

struct Line {
    int counterFirst;  // record counter of kind 0 for this line type
    int length;
    std::array<int, layers> cells;
};

constexpr int lineCount = stackCount + 2 * layers + laneCount + rows * layers;  // 66

constexpr std::array<Line, lineCount> makeLines() {
    std::array<Line, lineCount> lines{};
    int i = 0;
    for (int s = 0; s < stackCount; ++s) {
        lines[i++] = {StackLinesFirst, 5, {5 * s + 1, 5 * s + 2, 5 * s + 3, 5 * s + 4, 5 * s + 5}};
    }
    for (int z = 0; z < layers; ++z) {
        lines[i++] = {DiagonalLinesFirst,
                      4,
                      {cellOf(0, 0, z), cellOf(1, 1, z), cellOf(2, 2, z), cellOf(3, 3, z), 0}};
        lines[i++] = {DiagonalLinesFirst,
                      4,
                      {cellOf(0, 3, z), cellOf(1, 2, z), cellOf(2, 1, z), cellOf(3, 0, z), 0}};
    }
    for (int p = 1; p <= laneCount; ++p) {
        lines[i++] = {LaneLinesFirst, 4, {p, p + 20, p + 40, p + 60, 0}};
    }
    for (int r = 0; r < rows; ++r) {
        for (int z = 0; z < layers; ++z) {
            const int a = cellOf(r, 0, z);
            lines[i++] = {RowLinesFirst, 4, {a, a + 5, a + 10, a + 15, 0}};
        }
    }
    return lines;
}

constexpr std::array<Line, lineCount> allLines = makeLines();

// The kind of an ordinary bag filling the whole line, or -1.
int32_t lineKind(const BagGrid& grid, const Line& line) {
    const int32_t kind = grid[line.cells[0]];
    if (kind < 0 || kind >= ordinaryKinds) return -1;
    for (int j = 1; j < line.length; ++j) {
        if (grid[line.cells[j]] != kind) return -1;
    }
    return kind;
}

}  // namespace

void stepCheck(RoundState& round, int player, std::vector<RecordCount>* records) {
    PlayerState& ps = round.player(player);
    if (ps.phase != CheckMatches) return;
    ps.phase = Ready;
    BagGrid& grid = round.grid(player);
    MatchMask& mask = round.mask(player);
    const bool countsLines = records != nullptr && player == 1 && !round.battle();
    const bool countsSpecials = records != nullptr && player == 1;

    for (int c = 1; c <= gridCells; ++c) mask[c] = keepCell;

    // Every line found counts, overlapping ones too; a shared cell is marked only once.
    for (const Line& line : allLines) {
        const int32_t kind = lineKind(grid, line);
        if (kind < 0) continue;
        for (int j = 0; j < line.length; ++j) mask[line.cells[j]] = clearCell;
        ps.phase = MatchFlash;
        if (countsLines) records->push_back({RecordCount::LineFound, line.counterFirst + kind});
    }

    // A special bag resting on a bag fires on that bag's kind, across the whole hold. Layers
    // are visited bottom up, each in increasing cell order; the last one visited decides.
    int32_t targetKind = EmptyCell;
    for (int layer = 1; layer < layers; ++layer) {
        for (int stack = 0; stack < stackCount; ++stack) {
            const int n = stack * layers + layer + 1;
            if (grid[n] != SpecialBag) continue;
            const int32_t beneath = grid[n - 1];
            targetKind = isShadow(beneath) ? EmptyCell : beneath;
            if (countsSpecials) records->push_back({RecordCount::SpecialFired, SpecialBagsFired});
        }
    }
    if (countsSpecials) records->push_back({RecordCount::SpecialsHeld, SpecialBagsFired});
    if (targetKind >= 0) {
        for (int c = 1; c <= gridCells; ++c) {
            if (grid[c] == targetKind) {
                mask[c] = clearCell;
                ps.phase = MatchFlash;
            }
        }
    }

    // Every special bag goes, wherever it lies; finding one costs what its removal earns.
    for (int c = 1; c <= gridCells; ++c) {
        if (grid[c] == SpecialBag) {
            mask[c] = clearCell;
            ps.phase = MatchFlash;
            ps.score -= specialPenalty;
        }
    }

    if (ps.phase == Ready) {
        for (int n = 1; n <= frontRowsLast; ++n) {
            if (gapBefore(grid, n)) {
                ps.phase = CloseGaps;
                break;
            }
        }
    }
}

bool stepClear(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    BagGrid& grid = round.grid(player);
    const MatchMask& mask = round.mask(player);

    // Removal is tested before the flash, so a call that has just removed does nothing more.
    if (ps.phase == ClearMatches) {
        for (int c = 1; c <= gridCells; ++c) {
            if (mask[c] != clearCell) continue;
            grid[c] = EmptyCell;
            ps.clearedCount += 1;
            ps.score += cellScore;
            if (round.battle()) ps.planeProgress += planeStep;
            // The level rises mid-removal; the remaining cells count towards the next one.
            if (ps.clearedCount >= cellsPerLevel) {
                ps.clearedCount = 0;
                ps.level += 1;
            }
        }
        ps.phase = Settle;
    }

    if (ps.phase == MatchFlash) {
        for (int c = 1; c <= gridCells; ++c) {
            if (mask[c] == clearCell) grid[c] = FlashCell;
        }
        ps.flashTicks += 1;
        const bool flashStarts = ps.flashTicks == 1;
        if (ps.flashTicks >= flashTickCount) {
            ps.flashTicks = 0;
            ps.phase = ClearMatches;
        }
        return flashStarts;
    }
    return false;
}

}  // namespace quindle
