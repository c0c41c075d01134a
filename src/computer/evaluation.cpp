// The computer's judgement of a hold: the same lines the match check looks for, counted by how
// near each is to clearing.
#include "computer/evaluation.h"

#include <array>

#include "game/bag_grid.h"

namespace quindle::computer {

namespace {

constexpr int ordinaryKinds = 6;
constexpr int entryRow = rows - 1;

struct Line {
    int length;
    std::array<int, layers> cells;
};

constexpr int lineCount = stackCount + 2 * layers + laneCount + rows * layers;

constexpr std::array<Line, lineCount> makeLines() {
    std::array<Line, lineCount> lines{};
    int i = 0;
    for (int s = 0; s < stackCount; ++s) {
        lines[i++] = {layers, {5 * s + 1, 5 * s + 2, 5 * s + 3, 5 * s + 4, 5 * s + 5}};
    }
    for (int z = 0; z < layers; ++z) {
        lines[i++] = {4, {cellOf(0, 0, z), cellOf(1, 1, z), cellOf(2, 2, z), cellOf(3, 3, z), 0}};
        lines[i++] = {4, {cellOf(0, 3, z), cellOf(1, 2, z), cellOf(2, 1, z), cellOf(3, 0, z), 0}};
    }
    for (int p = 1; p <= laneCount; ++p) lines[i++] = {4, {p, p + 20, p + 40, p + 60, 0}};
    for (int r = 0; r < rows; ++r) {
        for (int z = 0; z < layers; ++z) {
            const int a = cellOf(r, 0, z);
            lines[i++] = {4, {a, a + 5, a + 10, a + 15, 0}};
        }
    }
    return lines;
}

constexpr std::array<Line, lineCount> allLines = makeLines();

// Worth of a line of one kind by the bags it still lacks: one short is nearly a clearing.
constexpr std::array<int, 5> shapeByLack{0, 24, 8, 3, 1};

}  // namespace

int holdScore(const BagGrid& grid, const Weights& w) {
    int score = 0;
    for (const Line& line : allLines) {
        int32_t kind = EmptyCell;
        int same = 0;
        bool dead = false;
        for (int j = 0; j < line.length; ++j) {
            const int32_t v = grid[line.cells[j]];
            if (!isOccupied(v)) continue;
            if (v >= ordinaryKinds || (kind != EmptyCell && v != kind)) {
                dead = true;
                break;
            }
            kind = v;
            ++same;
        }
        if (dead) {
            score -= w.deadLine;
        } else if (same > 0) {
            score += w.lineShape * shapeByLack[static_cast<size_t>(line.length - same)];
        }
    }
    for (int c = 1; c <= gridCells; ++c) {
        if (!isOccupied(grid[c])) continue;
        score -= w.bag;
        if (rowOf(c) == entryRow) score -= w.closedLane;
    }
    return score;
}

}  // namespace quindle::computer
